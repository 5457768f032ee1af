// Net files as JSON for other tools, and JSON back to net files, exact to
// the byte: every field of the layout in file order under its name, texts
// with the bytes after their terminators, floats that read back to the
// same bits. docs/NET_JSON.md describes the layout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The JSON of a whole net file (tag and every field). False, with a reason,
// when data is not a net file of exactly its layout's size.
bool net_file_to_json(const uint8_t* data, std::size_t size, std::string& json, std::string& error);
// The same fields as CSV rows "field,value", the field named by its JSON
// pointer ("/pes/3/1/weights/5").
bool net_file_to_csv(const uint8_t* data, std::size_t size, std::string& csv, std::string& error);
// The net file a JSON text describes. False when the text is not JSON or a
// field is missing, unknown, of the wrong type or out of its range; error
// then names the field by its JSON pointer.
bool net_json_to_file(std::string_view json, std::string& bytes, std::string& error);
