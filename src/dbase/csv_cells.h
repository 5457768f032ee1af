// The cells of a CSV file as a table takes them: numbers with the shape of
// the 'N' field that holds them, logical words, and field names from the
// header's cells.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The shape of a number as it is written into an 'N' field.
struct NumberShape {
  int int_len = 0;   // characters before the point, the sign included
  int decimals = 0;  // digits after the point
};

// True when text (blanks around it aside) is a decimal number, with an
// exponent or not; with decimal_comma a comma may stand for the point.
// plain gets the number as an 'N' field holds it: as written when it has no
// exponent, else its exact decimal expansion without needless zeros.
bool csv_number(std::string_view text, NumberShape& shape, std::string* plain = nullptr,
                bool decimal_comma = false);

// TRUE/FALSE, T/F, yes/no in any case.
bool csv_boolean(std::string_view text, bool& value);

// Field names from the header cells: upper-cased, the accented Latin
// letters of UTF-8 spelt in ASCII ("Größe" is GROESSE), any other character
// but A-Z, 0-9 and "_" turned into one "_", cut to 10 characters, and made
// unique with a "_2", "_3", ... suffix; an empty cell is named after its
// column number.
std::vector<std::string> dbf_field_names(const std::vector<std::string>& header);

// text without the blanks and tabs around it.
std::string_view csv_trim(std::string_view text);
// The same letters, case aside.
bool csv_same_letters(std::string_view a, std::string_view b);
