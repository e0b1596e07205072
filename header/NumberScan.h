// Header reader - numbers scanned out of words, as the C library scans them but without its locale.
#pragma once

#include <cstdint>

// Scans a decimal integer the way "%d" does: leading whitespace, an optional
// sign, then digits up to the first other character. A value beyond the 32-bit
// range saturates at the range's end. False, and `value` untouched, when the
// text does not begin with a number.
bool ScanInt32(const char* text, std::int32_t& value);

// Scans a floating-point number the way strtod does in the C locale: optional
// sign, decimal digits with an optional point and exponent, or the hexadecimal,
// infinity and NaN forms; scanning stops at the first character that does not
// fit. The result is correctly rounded. False, and `value` untouched, when the
// text does not begin with a number. `end` bounds the text; a zero byte before
// it ends the text too.
bool ScanDouble(const char* text, const char* end, double& value);
// The same for a float, rounded once, as strtof (and "%f") does.
bool ScanFloat(const char* text, const char* end, float& value);

