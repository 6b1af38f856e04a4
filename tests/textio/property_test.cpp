// Randomised checks of decimal conversion in both directions, against the C
// library's correctly rounded conversions: a real field read in is the double
// nearest to its decimal value, and a field written out reads back as the value
// rounded to the digits written. The generator has a fixed seed, so every run
// checks the same fields.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "tests/support/program_run.h"
#include "textio/connection.h"
#include "textio/field_format.h"
#include "textio/field_parse.h"
#include "textio/layout.h"
#include "textio/record_reader.h"

namespace {

using textio::ParseStatus;

constexpr int kKeptDigits = 27;  // significant mantissa digits that count

// A generated real field and what reading it must give.
struct RealField {
  std::string text;
  ParseStatus status = ParseStatus::ok;
  double value = 0.0;
};

class FieldGenerator {
 public:
  explicit FieldGenerator(uint64_t seed) : rng_(seed) {}

  int uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
  bool chance(int percent) { return uniform(1, 100) <= percent; }
  char digit(int low = 0) { return static_cast<char>('0' + uniform(low, 9)); }

  // A field read with d implied decimals; maxDigits bounds its significant digits.
  RealField next(int d, int maxDigits) {
    // Significant digits: usually a random string, sometimes the leading
    // digits of the largest double, the smallest subnormal or half of it,
    // where rounding decides between finite and infinite or zero.
    std::string significant;
    int order;
    const int kind = uniform(1, 10);
    if (kind == 1 && maxDigits >= 17) {
      significant = "17976931348623157";
      order = 308;
    } else if (kind == 2 && maxDigits >= 17) {
      significant = chance(50) ? "49406564584124654" : "24703282292062327";
      order = -324;
    } else {
      significant = std::string(1, digit(1));
      int category = uniform(1, 10);
      order = category <= 6 ? uniform(-30, 30) : category <= 8 ? uniform(298, 310) : uniform(-330, -300);
    }
    const int n = uniform(static_cast<int>(significant.size()), maxDigits);
    while (static_cast<int>(significant.size()) < n) significant += digit();
    const bool allZero = chance(3);
    if (allZero) significant.assign(significant.size(), '0');

    std::string mantissa = std::string(static_cast<size_t>(uniform(0, 2)), '0') + significant;
    // Point anywhere in the mantissa, or none (the d implied decimals apply).
    const bool point = chance(70);
    const int afterPoint = point ? uniform(0, static_cast<int>(mantissa.size())) : d;
    if (point) mantissa.insert(mantissa.size() - static_cast<size_t>(afterPoint), 1, '.');

    // value = significant x 10^(e - afterPoint), of the chosen decimal order.
    const int64_t e = int64_t{order} - (n - 1) + afterPoint;
    const bool negative = chance(40);
    std::string text = negative ? "-" : chance(20) ? "+" : "";
    text += mantissa + exponentText(e);
    insertBlanks(text);

    RealField field;
    field.text = text;
    field.value = expected(significant, e - afterPoint, negative, allZero, field.status);
    return field;
  }

 private:
  // E, D or Q in either case, or only the sign; optional plus, leading zeros,
  // and for a zero exponent possibly nothing at all or a bare letter.
  std::string exponentText(int64_t e) {
    if (e == 0 && chance(30)) return chance(50) ? "" : "E";
    static const char kLetters[] = "EeDdQq";
    const bool signOnly = chance(20);
    std::string text = signOnly ? "" : std::string(1, kLetters[uniform(0, 5)]);
    if (e < 0) {
      text += '-';
    } else if (signOnly || chance(50)) {
      text += '+';
    }
    text += std::string(static_cast<size_t>(uniform(0, 2)), '0') + std::to_string(e < 0 ? -e : e);
    return text;
  }

  // Blanks before the number and anywhere after its sign mean nothing.
  void insertBlanks(std::string& text) {
    const size_t first = (text[0] == '-' || text[0] == '+') ? 1 : 0;
    for (int k = uniform(0, 3); k > 0; --k)
      text.insert(static_cast<size_t>(uniform(static_cast<int>(first), static_cast<int>(text.size()))), 1,
                  ' ');
    text.insert(0, static_cast<size_t>(uniform(0, 2)), ' ');
  }

  // The correctly rounded value of significant x 10^scale; digits beyond the
  // 27th are dropped first.
  static double expected(const std::string& significant, int64_t scale, bool negative, bool allZero,
                         ParseStatus& status) {
    status = ParseStatus::ok;
    if (allZero) return negative ? -0.0 : 0.0;
    std::string kept = significant;
    if (kept.size() > static_cast<size_t>(kKeptDigits)) {
      scale += static_cast<int64_t>(kept.size()) - kKeptDigits;
      kept.resize(kKeptDigits);
    }
    const std::string decimal = (negative ? "-" : "") + kept + "e" + std::to_string(scale);
    const double value = std::strtod(decimal.c_str(), nullptr);
    if (std::isinf(value)) status = ParseStatus::outOfRange;
    return value;
  }

  std::mt19937_64 rng_;
};

bool sameDouble(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

TEST(RealFieldProperty, ParsedValueIsTheCorrectlyRoundedDecimal) {
  FieldGenerator gen(0x5eed0001);
  int outOfRange = 0, subnormal = 0, longMantissas = 0;
  for (int i = 0; i < 200000; ++i) {
    const int d = gen.uniform(0, 6);
    const int maxDigits = gen.chance(80) ? kKeptDigits : 40;
    const RealField f = gen.next(d, maxDigits);
    const textio::RealResult r = textio::parseReal(f.text, d);
    ASSERT_EQ(r.status, f.status) << '"' << f.text << "\" d=" << d;
    if (f.status != ParseStatus::ok) {
      ++outOfRange;
      continue;
    }
    ASSERT_TRUE(sameDouble(r.value, f.value))
        << '"' << f.text << "\" d=" << d << ": got " << r.value << ", want " << f.value;
    if (f.value != 0.0 && std::fabs(f.value) < 2.2250738585072014e-308) ++subnormal;
    if (f.text.size() > 30) ++longMantissas;
  }
  // The generator reaches the thresholds and the digit limit, not only easy values.
  EXPECT_GT(outOfRange, 1000);
  EXPECT_GT(subnormal, 1000);
  EXPECT_GT(longMantissas, 1000);
}

// Whole records through the deck's real layouts, fields right-justified or
// cut short by a comma, continuing over records by reversion.
TEST(RealFieldProperty, RecordReaderGivesTheCorrectlyRoundedDecimal) {
  FieldGenerator gen(0x5eed0002);
  testsupport::ScratchDir dir;
  const std::string path = (dir.path() / "DATA").string();
  for (const char* text : {"(8G10.0)", "(10F8.4)", "(6F13.3)", "(2F10.4)", "(3F10.4)"}) {
    const textio::RecordLayout layout = textio::parseLayout(text);
    const int perRecord = static_cast<int>(layout.elements.size());
    const int w = layout.elements[0].w;
    const int d = layout.elements[0].d;
    std::vector<RealField> fields;
    std::string bytes;
    for (int record = 0; record < 400; ++record) {
      for (int k = 0; k < perRecord; ++k) {
        RealField f;
        do {
          f = gen.next(d, gen.uniform(1, w - 2));
        } while (f.status != ParseStatus::ok || static_cast<int>(f.text.size()) > w);
        // A comma ends a field early, so the next one starts right after it.
        const bool comma = static_cast<int>(f.text.size()) < w && gen.chance(15);
        bytes += comma ? f.text + "," : std::string(static_cast<size_t>(w) - f.text.size(), ' ') + f.text;
        fields.push_back(f);
      }
      bytes += gen.chance(20) ? "\r\n" : "\n";
    }
    dir.write("DATA", bytes);
    textio::RecordReader reader(textio::openFile(5, path, textio::OpenMode::openOrCreate));
    std::vector<double> values(fields.size());
    reader.beginStatement(layout);
    for (double& v : values) reader.transfer(v);
    reader.endStatement();
    textio::closeAllFiles();
    for (size_t i = 0; i < fields.size(); ++i)
      ASSERT_TRUE(sameDouble(values[i], fields[i].value))
          << text << " field " << i << " \"" << fields[i].text << "\": got " << values[i] << ", want "
          << fields[i].value;
  }
}

// A double spread over many orders of magnitude, with exact decimal ties
// (multiples of a power of two, whole numbers ending in 5) among them.
double randomValue(FieldGenerator& gen, std::mt19937_64& rng, int lowOrder, int highOrder) {
  double x;
  switch (gen.uniform(1, 4)) {
    case 1:
      x = std::ldexp(static_cast<double>(gen.uniform(1, 1 << 20)), -gen.uniform(1, 20));
      break;
    case 2:
      x = static_cast<double>(gen.uniform(100000, 999999) * 10 + 5) * std::pow(10.0, gen.uniform(-3, 0));
      break;
    default: {
      const double mantissa = std::uniform_real_distribution<double>(1.0, 10.0)(rng);
      x = mantissa * std::pow(10.0, gen.uniform(lowOrder, highOrder));
    }
  }
  return gen.chance(50) ? -x : x;
}

double readBack(const std::string& field, int d) {
  const textio::RealResult r = textio::parseReal(field, d);
  EXPECT_EQ(r.status, ParseStatus::ok) << '"' << field << '"';
  return r.value;
}

std::string printed(const char* format, int precision, double x) {
  char text[512];
  std::snprintf(text, sizeof text, format, precision, x);
  return text;
}

TEST(WrittenFieldProperty, FixedFieldReadsBackAsTheValueRoundedToItsDecimals) {
  FieldGenerator gen(0x5eed0003);
  std::mt19937_64 rng(0x5eed0004);
  int overflows = 0;
  for (int i = 0; i < 100000; ++i) {
    const bool product = gen.chance(50);  // (F15.4) of the accelerogram, or any other F
    const int d = product ? 4 : gen.uniform(0, 10);
    const int w = product ? 15 : gen.uniform(d + 2, 25);
    const double x = randomValue(gen, rng, -d - 2, w - d);
    std::string field;
    textio::formatFixed(field, x, w, d);
    ASSERT_EQ(field.size(), static_cast<size_t>(w));

    // The C library's rounding of |x| to d decimals, ties to even.
    const std::string digits = printed("%.*f", d, std::fabs(x));
    const double rounded = std::strtod(digits.c_str(), nullptr);
    const bool sign = x < 0.0 && rounded != 0.0;
    const size_t whole = digits.find('.') == std::string::npos ? digits.size() : digits.find('.');
    const size_t wholeDigits = rounded < 1.0 ? 0 : whole;  // a lone 0 before the point is optional
    const size_t required = static_cast<size_t>(d) + 1 + wholeDigits + (sign ? 1 : 0);
    if (required > static_cast<size_t>(w)) {
      ASSERT_EQ(field, std::string(static_cast<size_t>(w), '*')) << x;
      ++overflows;
      continue;
    }
    const double back = readBack(field, d);
    ASSERT_TRUE(sameDouble(back, sign ? -rounded : rounded))
        << "F" << w << "." << d << " of " << printed("%.*e", 17, x) << ": \"" << field << '"';
  }
  EXPECT_GT(overflows, 1000);
}

TEST(WrittenFieldProperty, ExponentFieldReadsBackAsTheValueRoundedToItsDigits) {
  FieldGenerator gen(0x5eed0005);
  std::mt19937_64 rng(0x5eed0006);
  for (int i = 0; i < 100000; ++i) {
    const bool product = gen.chance(50);  // (E12.6) of the pulse files, or any other E
    const int d = product ? 6 : gen.uniform(1, 15);
    const int w = product ? 12 : gen.uniform(d + 6, 30);
    // Subnormals and three-digit exponents included.
    const double x = gen.chance(5) ? std::ldexp(static_cast<double>(gen.uniform(1, 1000)), -1074)
                                   : randomValue(gen, rng, -300, 300);
    std::string field;
    textio::formatExponent(field, x, w, d);
    ASSERT_EQ(field.size(), static_cast<size_t>(w));
    const double rounded = std::strtod(printed("%.*e", d - 1, std::fabs(x)).c_str(), nullptr);
    const double back = readBack(field, 0);
    ASSERT_TRUE(sameDouble(back, x < 0.0 ? -rounded : rounded))
        << "E" << w << "." << d << " of " << printed("%.*e", 17, x) << ": \"" << field << '"';
  }
}

}  // namespace
