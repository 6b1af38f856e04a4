#include "textio/free_form_reader.h"

#include "runtime/run_end.h"
#include "textio/char_class.h"
#include "textio/field_parse.h"

namespace textio {
namespace {

using runtime::Message;

// No statement has more items than this; a larger repeat count is cut to it.
constexpr int64_t kRepeatLimit = int64_t{1} << 31;
// Logical values typed for a real item.
constexpr double kTrueValue = -1.0;
constexpr double kFalseValue = 0.0;

bool endsToken(char c) { return c == ' ' || c == '\t' || c == ',' || c == '/' || c == ')'; }
bool isTrueLetter(char c) { return c == 'T' || c == 't'; }
bool isFalseLetter(char c) { return c == 'F' || c == 'f'; }

// Digits, one point, signs never adjacent and not last, one exponent letter
// after a digit, and at least one digit.
bool isWellFormedNumber(std::string_view token) {
  bool digit = false, point = false, letter = false;
  char previous = '\0';
  for (char c : token) {
    if (isDigit(c)) {
      digit = true;
    } else if (c == '.') {
      if (point) return false;
      point = true;
    } else if (isSign(c)) {
      if (isSign(previous)) return false;
    } else if (isExponentLetter(c)) {
      if (letter || !digit) return false;
      letter = true;
    } else {
      return false;
    }
    previous = c;
  }
  return digit && !isSign(previous);
}

// The repeat count of an r*c or r* token whose prefix is all digits.
int64_t repeatCount(std::string_view token, size_t star) {
  int64_t r = 0;
  for (size_t i = 0; i < star; ++i) {
    r = r * 10 + (token[i] - '0');
    if (r > kRepeatLimit) r = kRepeatLimit;
  }
  return r;
}

// Whether the token is a repeat: digits only before its first asterisk.
bool hasDigitPrefix(std::string_view token, size_t star) {
  if (star == std::string_view::npos || star == 0) return false;
  for (size_t i = 0; i < star; ++i)
    if (!isDigit(token[i])) return false;
  return true;
}

}  // namespace

void FreeFormReader::beginStatement() {
  pendingRepeat_ = 0;
  afterValue_ = false;
  slashSeen_ = false;
  nextLine();
}

void FreeFormReader::transfer(double& item) {
  if (pendingRepeat_ > 0) {
    --pendingRepeat_;
    if (!pendingIsNull_) item = pendingValue_;
    return;
  }
  if (slashSeen_) return;
  double value = 0.0;
  if (nextValue(value)) item = value;
}

void FreeFormReader::endStatement() {
  // Values typed after the statement's last one on the same line are dropped.
  line_.clear();
  pos_ = 0;
  pendingRepeat_ = 0;
  afterValue_ = false;
  slashSeen_ = false;
}

bool FreeFormReader::nextValue(double& value) {
  for (;;) {
    if (pos_ >= line_.size()) {
      nextLine();  // a line end separates like a blank
      continue;
    }
    char c = line_[pos_];
    if (c == ' ' || c == '\t') {
      ++pos_;
    } else if (c == ',') {
      ++pos_;
      if (!afterValue_) return false;  // two commas in a row: a null
      afterValue_ = false;
    } else if (c == '/') {
      ++pos_;
      slashSeen_ = true;
      return false;
    } else {
      afterValue_ = true;
      return readToken(takeToken(), value);
    }
  }
}

std::string_view FreeFormReader::takeToken() {
  size_t start = pos_;
  while (pos_ < line_.size() && !endsToken(line_[pos_])) ++pos_;
  if (pos_ == start) fail(Message::listSyntaxError);  // a right parenthesis where a value belongs
  return std::string_view(line_).substr(start, pos_ - start);
}

bool FreeFormReader::readToken(std::string_view token, double& value) {
  size_t star = token.find('*');
  if (!hasDigitPrefix(token, star)) {
    value = convertValue(token);
    return true;
  }
  int64_t r = repeatCount(token, star);
  if (r == 0) fail(Message::listSyntaxError);  // zero copies of a value is no value at all
  std::string_view repeated = token.substr(star + 1);
  pendingRepeat_ = r - 1;
  pendingIsNull_ = repeated.empty();
  if (pendingIsNull_) return false;
  pendingValue_ = convertValue(repeated);
  value = pendingValue_;
  return true;
}

double FreeFormReader::convertValue(std::string_view token) const {
  char first = token[0];
  char second = token.size() > 1 ? token[1] : '\0';
  if (isTrueLetter(first) || (first == '.' && isTrueLetter(second))) return kTrueValue;
  if (isFalseLetter(first) || (first == '.' && isFalseLetter(second))) return kFalseValue;
  if (!isWellFormedNumber(token)) fail(Message::listSyntaxError);
  RealResult result = parseReal(token, 0);
  if (result.status != ParseStatus::ok) fail(Message::conversionError);
  return result.value;
}

void FreeFormReader::nextLine() {
  if (!readRecord(*source_, line_)) fail(Message::endOfFile);
  pos_ = 0;
}

void FreeFormReader::fail(runtime::Message message) const {
  runtime::reportFatal(message, source_->unit, source_->path);
}

}  // namespace textio
