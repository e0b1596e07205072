// Header reader - numbers scanned out of words, as the C library scans them but without its locale.
#include "NumberScan.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>
#include <system_error>

#include <fast_float/fast_float.h>

#include "DecimalScan.h"
#include "IsSpace.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

locale_t CLocale() {
  static locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
  return c;
}

double StrtoReal(const char* text, char** stop, double*) { return strtod_l(text, stop, CLocale()); }
float StrtoReal(const char* text, char** stop, float*) { return strtof_l(text, stop, CLocale()); }

// The decimal forms through fast_float; null when the text holds another form.
template <typename Real>
const char* ScanDecimalReal(const char* p, const char* end, Real& value) {
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  const bool decimal = p < end && (IsDigit(*p) || (*p == '.' && p + 1 < end && IsDigit(p[1])));
  const bool hexadecimal = p + 1 < end && p[0] == '0' && (p[1] == 'x' || p[1] == 'X');
  if (!decimal || hexadecimal) return nullptr;
  Real magnitude;
  fast_float::from_chars_result scanned = fast_float::from_chars(p, end, magnitude);
  if (scanned.ptr == p) return nullptr;
  value = negative ? -magnitude : magnitude;
  return scanned.ptr;
}

template <typename Real>
bool ScanReal(const char* text, const char* end, Real& value) {
  const char* p = text;
  while (p < end && IsSpace(*p)) ++p;
  const char* start = p;
  // Plain decimal numbers, nearly every value of a file, take the fast path.
  if (ScanDecimalReal(start, end, value)) return true;
  // The rare forms (hexadecimal, infinity, NaN) go to the C library, in the
  // C locale. It reads up to a zero byte, so it gets a copy that ends at `end`;
  // a word fits the stack buffer, so only longer text takes the heap.
  const char* stopAt = std::find(start, std::max(start, end), '\0');
  std::size_t length = std::size_t(stopAt - start);
  char local[256];
  std::string longer;
  char* bounded = local;
  if (length < sizeof local) {
    std::memcpy(local, start, length);
    local[length] = 0;
  } else {
    longer.assign(start, length);
    bounded = &longer[0];
  }
  char* stop = nullptr;
  Real scanned = StrtoReal(bounded, &stop, static_cast<Real*>(nullptr));
  if (stop == bounded) return false;
  value = scanned;
  return true;
}

}  // namespace

bool ScanInt32(const char* text, std::int32_t& value) {
  const char* p = text;
  while (IsSpace(*p)) ++p;
  return ScanDecimalInt32(p, p + std::strlen(p), value) != nullptr;
}

const char* ScanDecimalDoubleByFastFloat(const char* text, const char* end, double& value) {
  return ScanDecimalReal(text, end, value);
}

bool ScanDouble(const char* text, const char* end, double& value) { return ScanReal(text, end, value); }

bool ScanFloat(const char* text, const char* end, float& value) { return ScanReal(text, end, value); }
