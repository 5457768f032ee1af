// The version every program of the package reports.
#pragma once

constexpr const char* kBrevilonVersion = "1.1";
