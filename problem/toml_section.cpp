#include "problem/toml_section.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "problem/key_suggestion.h"

namespace problem {
namespace {

Origin at(const toml::node& node, std::string key) {
  const auto& begin = node.source().begin;
  return {std::move(key), static_cast<int>(begin.line), static_cast<int>(begin.column)};
}

std::string indexed(const std::string& key, size_t index) {
  return key + "[" + std::to_string(index + 1) + "]";
}

std::string unknownKey(std::string_view written, const std::vector<std::string_view>& nearest) {
  std::string why = "unknown key \"" + std::string(written) + "\"";
  if (!nearest.empty()) why += " (did you mean " + suggestion(nearest) + "?)";
  return why;
}

}  // namespace

ProblemError::ProblemError(Origin where, const std::string& why)
    : std::runtime_error(where.key.empty() ? why : where.key + ": " + why),
      origin(std::move(where)),
      reason(why) {}

Real realOf(const toml::node& node, Origin where) {
  double value = 0.0;
  if (const auto* f = node.as_floating_point()) {
    value = f->get();
  } else if (const auto* i = node.as_integer()) {
    value = static_cast<double>(i->get());
  } else {
    throw ProblemError(where, "must be a number");
  }
  if (!std::isfinite(value)) throw ProblemError(where, "must be a finite number");
  return {value, std::move(where)};
}

TomlSection::TomlSection(const toml::table& table, std::string name, std::span<const std::string_view> known)
    : table_(table), name_(std::move(name)), known_(known) {}

bool TomlSection::isKnown(std::string_view key) const {
  return std::find(known_.begin(), known_.end(), key) != known_.end();
}

// A reader asking for a key its table's list lacks would turn a right key
// into a "misspelling": the list and the readers must agree.
void TomlSection::requireKnown(std::string_view key) const {
  if (!isKnown(key))
    throw std::logic_error("problem file reader: \"" + fullKey(key) + "\" is not a known key");
}

std::string TomlSection::fullKey(std::string_view key) const {
  return name_.empty() ? std::string(key) : name_ + "." + std::string(key);
}

bool TomlSection::has(std::string_view key) const {
  requireKnown(key);
  return table_.contains(key);
}

Origin TomlSection::origin() const { return at(table_, name_); }

Origin TomlSection::origin(std::string_view key) const {
  if (const toml::node* node = table_.get(key)) return at(*node, fullKey(key));
  Origin where = origin();
  where.key = fullKey(key);
  return where;
}

const toml::node* TomlSection::take(std::string_view key) {
  requireKnown(key);
  const toml::node* node = table_.get(key);
  if (node != nullptr) taken_.emplace(key);
  return node;
}

const toml::node& TomlSection::required(std::string_view key) {
  const toml::node* node = take(key);
  if (node == nullptr) {
    rejectMisspelling(key);
    throw ProblemError(origin(key), "missing (this key is required)");
  }
  return *node;
}

Real TomlSection::real(std::string_view key) { return realOf(required(key), origin(key)); }

std::optional<Real> TomlSection::optionalReal(std::string_view key) {
  if (!has(key)) return std::nullopt;
  return real(key);
}

Whole TomlSection::whole(std::string_view key) {
  const toml::node& node = required(key);
  const auto* i = node.as_integer();
  if (i == nullptr) throw ProblemError(origin(key), "must be a whole number written without a decimal point");
  const int64_t value = i->get();
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
    throw ProblemError(origin(key), "is far too large");
  return {static_cast<int>(value), origin(key)};
}

std::optional<Whole> TomlSection::optionalWhole(std::string_view key) {
  if (!has(key)) return std::nullopt;
  return whole(key);
}

Given<std::string> TomlSection::text(std::string_view key) {
  const toml::node& node = required(key);
  const auto* s = node.as_string();
  if (s == nullptr) throw ProblemError(origin(key), "must be a string in quotes");
  return {s->get(), origin(key)};
}

std::optional<Given<std::string>> TomlSection::optionalText(std::string_view key) {
  if (!has(key)) return std::nullopt;
  return text(key);
}

std::vector<Real> TomlSection::reals(std::string_view key, bool allowSingle) {
  const toml::node& node = required(key);
  const std::string name = fullKey(key);
  if (allowSingle && (node.is_integer() || node.is_floating_point())) return {realOf(node, origin(key))};
  const auto* list = node.as_array();
  if (list == nullptr)
    throw ProblemError(origin(key),
                       allowSingle ? "must be a number or a list of numbers" : "must be a list of numbers");
  std::vector<Real> values;
  for (size_t i = 0; i < list->size(); ++i)
    values.push_back(realOf(*list->get(i), at(*list->get(i), indexed(name, i))));
  return values;
}

std::vector<Pair> TomlSection::pairs(std::string_view key) {
  const toml::node& node = required(key);
  const std::string name = fullKey(key);
  const auto* list = node.as_array();
  if (list == nullptr) throw ProblemError(origin(key), "must be a list of [x, y] pairs");
  std::vector<Pair> values;
  for (size_t i = 0; i < list->size(); ++i) {
    const std::string entry = indexed(name, i);
    const auto* pair = list->get(i)->as_array();
    if (pair == nullptr || pair->size() != 2)
      throw ProblemError(at(*list->get(i), entry), "must be a pair of two numbers, [x, y]");
    values.push_back(
        {realOf(*pair->get(0), at(*pair->get(0), entry)), realOf(*pair->get(1), at(*pair->get(1), entry))});
  }
  return values;
}

const toml::table* TomlSection::table(std::string_view key) {
  const toml::node* node = take(key);
  if (node == nullptr) return nullptr;
  const auto* t = node->as_table();
  if (t == nullptr) throw ProblemError(origin(key), "must be a table, [" + fullKey(key) + "]");
  return t;
}

const toml::table& TomlSection::requiredTable(std::string_view key) {
  const toml::table* t = table(key);
  if (t == nullptr) {
    rejectMisspelling(key);
    throw ProblemError(origin(key), "missing (the section [" + std::string(key) + "] is required)");
  }
  return *t;
}

std::vector<const toml::table*> TomlSection::tables(std::string_view key) {
  const toml::node* node = take(key);
  if (node == nullptr) return {};
  const auto* list = node->as_array();
  if (list == nullptr || !list->is_array_of_tables())
    throw ProblemError(origin(key), "must be a list of tables, [[" + fullKey(key) + "]]");
  std::vector<const toml::table*> result;
  for (const toml::node& entry : *list) result.push_back(entry.as_table());
  return result;
}

void TomlSection::rejectRest(std::initializer_list<std::string_view> unused, std::string_view why) const {
  // The first one in the file, as a reader would meet it.
  std::optional<Origin> first;
  std::string_view firstKey;
  for (const auto& [key, node] : table_) {
    if (taken_.contains(key.str())) continue;
    Origin where = at(node, fullKey(key.str()));
    if (!first || where.line < first->line) {
      first = std::move(where);
      firstKey = key.str();
    }
  }
  if (!first) return;
  const bool formKey = std::find(unused.begin(), unused.end(), firstKey) != unused.end();
  if (formKey || isKnown(firstKey)) throw ProblemError(*first, "not used " + std::string(why));
  // Suggest only keys this form reads: a key it refuses is no better.
  std::vector<std::string_view> meant;
  for (std::string_view known : known_)
    if (std::find(unused.begin(), unused.end(), known) == unused.end()) meant.push_back(known);
  throw ProblemError(*first, unknownKey(firstKey, nearestKeys(firstKey, meant)));
}

void TomlSection::rejectMisspelling(std::string_view key) const {
  // The first in the file, among those that may mean `key` if any do.
  std::optional<Origin> found;
  std::string foundWritten;
  std::vector<std::string_view> foundNearest;
  bool foundMeansKey = false;
  for (const auto& [written, node] : table_) {
    if (isKnown(written.str())) continue;
    std::vector<std::string_view> nearest = nearestKeys(written.str(), known_);
    if (nearest.empty()) continue;
    const bool meansKey = std::find(nearest.begin(), nearest.end(), key) != nearest.end();
    Origin where = at(node, fullKey(written.str()));
    const bool better =
        !found || (meansKey && !foundMeansKey) || (meansKey == foundMeansKey && where.line < found->line);
    if (!better) continue;
    found = std::move(where);
    foundWritten = written.str();
    foundNearest = meansKey ? std::vector<std::string_view>{key} : std::move(nearest);
    foundMeansKey = meansKey;
  }
  if (found) throw ProblemError(*found, unknownKey(foundWritten, foundNearest));
}

}  // namespace problem
