// The open training table: record stepping, field assignment, loaders.
#pragma once

void db_release();
int do_load_in(const char* path);
