// One table of a problem file, read key by key: each value typed and named by
// its full key, and every key left untaken reported, so that a misspelt key is
// an error rather than a silent default, and is answered with the key meant.
#pragma once

#include <toml++/toml.h>

#include <initializer_list>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "problem/problem_file.h"

namespace problem {

class TomlSection {
 public:
  // name is the table's key ("" for the document, "motion", "grid.override[2]");
  // known holds every key the table may have in any of its forms, and the
  // keys read must be among them.
  TomlSection(const toml::table& table, std::string name, std::span<const std::string_view> known);

  bool has(std::string_view key) const;
  Origin origin() const;                      // the table itself
  Origin origin(std::string_view key) const;  // a key of it, present or not

  Real real(std::string_view key);
  std::optional<Real> optionalReal(std::string_view key);
  Whole whole(std::string_view key);
  std::optional<Whole> optionalWhole(std::string_view key);
  Given<std::string> text(std::string_view key);
  std::optional<Given<std::string>> optionalText(std::string_view key);
  // An array of numbers; a single number counts as a list of one when allowSingle.
  std::vector<Real> reals(std::string_view key, bool allowSingle = false);
  // An array of [x, y] arrays.
  std::vector<Pair> pairs(std::string_view key);
  // A sub-table, or nullptr when absent; taken.
  const toml::table* table(std::string_view key);
  // A sub-table that must be present; taken.
  const toml::table& requiredTable(std::string_view key);
  // An array of tables ([[key]]), empty when absent; taken.
  std::vector<const toml::table*> tables(std::string_view key);

  // Every key not taken is an error: the first of `unused` found is "not used
  // <why>", any other key is unknown (with the nearest key it may mean).
  void rejectRest(std::initializer_list<std::string_view> unused = {}, std::string_view why = {}) const;

  // Before `key` is called missing: the first key of the table that is no
  // key at all, when it is near enough to a known one to be a misspelling
  // (of `key` by preference), is the error.
  void rejectMisspelling(std::string_view key) const;

 private:
  std::string fullKey(std::string_view key) const;
  const toml::node& required(std::string_view key);
  const toml::node* take(std::string_view key);
  bool isKnown(std::string_view key) const;
  void requireKnown(std::string_view key) const;

  const toml::table& table_;
  std::string name_;
  std::span<const std::string_view> known_;
  std::set<std::string, std::less<>> taken_;
};

// The number a node holds (an integer counts), or an error naming the key.
Real realOf(const toml::node& node, Origin where);

}  // namespace problem
