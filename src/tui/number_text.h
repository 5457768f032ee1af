// Numbers typed into fields: read as decimal text, in the C locale's form.
#pragma once

// The decimal integer at the start of text, after leading blanks; 0 when
// there is none. Values beyond a long's range come back as its bounds.
long read_decimal_int(const char* text);
// The decimal number at the start of text, after leading blanks; 0.0 when
// there is none. Only decimal notation counts: no hexadecimal, no
// "inf" or "nan" words.
double read_decimal(const char* text);
// A double rounded to the nearest float32, as storing it would; beyond the
// float range it becomes an infinity of its sign.
float to_float32(double value);
