// Names each read statement groundsim's reader makes by the deck record it
// reads, following the counts as they are read, and keeps the text of every
// record and field it took.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "deckinspection/deck_reading.h"
#include "textio/read_observer.h"

namespace deckinspection {

class DeckWitness : public textio::ReadObserver {
 public:
  void statementBegun(const textio::RecordLayout&) override;

  void recordRead(size_t number, std::string_view text) override;

  void fieldRead(const textio::FieldRead& f) override;

  // Takes the counts of the last statement into account.
  void finishStatement();

  const std::vector<ReadStatement>& statements() const { return statements_; }
  std::vector<ReadStatement> takeStatements() { return std::move(statements_); }
  const std::vector<DeckLine>& lines() const { return lines_; }
  std::vector<std::string> takeNotes() { return std::move(notes_); }
  const DeckCounts& counts() const { return counts_; }
  int problem() const { return problem_; }

 private:
  // "problem 2: " from the second problem on.
  std::string problemPrefix() const;

  std::string whyPresent(DeckRecord r) const;

  // The optional records a problem goes without, once record 4 is read.
  void notePresence(const ReadStatement& s);

  std::vector<ReadStatement> statements_;
  std::vector<DeckLine> lines_;
  std::vector<std::string> notes_;
  DeckCounts counts_;
  int problem_ = 1;
  bool open_ = false;
};

}  // namespace deckinspection
