// File-name patterns with "*" and "?", matched on whole names.
#pragma once

// True when name matches pattern, without regard to case: "*" matches any
// run of characters, "?" any one character, and a pattern ending in ".*"
// also matches a name without a dot ("*.*" matches every name).
bool wild_match(const char* pattern, const char* name);
