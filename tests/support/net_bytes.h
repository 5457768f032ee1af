// Test support: the net-file fixtures and whole files as byte strings.
#pragma once

#include <string>

namespace testing_support {

// The path of a fixture of tests/fixtures/netfiles/.
std::string net_fixture_path(const std::string& name);
// A fixture's bytes.
std::string net_fixture(const std::string& name);
// The bytes of any file; empty when it cannot be read.
std::string file_bytes(const std::string& path);

}  // namespace testing_support
