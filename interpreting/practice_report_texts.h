#pragma once
// The report panel's words in the module's three languages; numbers come in as they are shown.
#include <string>
#include <vector>

#include "report/figure_ranges.h"
#include "report/practice_report.h"

namespace rehearse::report_texts {

struct Labels {
  const char* title;
  const char* legend;
  const char* close;
  const char* listTitle;
  const char* noReports;
  const char* myReports;
  const char* transcript;
};

const Labels& labels(const std::string& lang);
// When (in the phone's local time, `utcOffset` seconds ahead of UTC), which kind of practice,
// and which exercise.
std::string subtitle(const report::Report& r, const std::string& lang, int utcOffset);
// "Module 2 · Ex. 2.1 · Elementary" from module 2 and "ex1_elementary"; an exercise tag of
// another form is left out rather than shown as it is.
std::string exerciseName(int module, const std::string& tag, const std::string& lang);
// The heading of a group of practices in "My reports".
std::string groupName(bool speaking, int module, const std::string& tag, const std::string& lang);

// One headline figure as a card: what it is, its value, the range to aim for and a word on
// where the value lies.
struct Card {
  std::string label;
  std::string value;
  std::string aim;
  std::string verdict;
  report::InRange range = report::InRange::Within;
};
std::vector<Card> cards(const report::Report& r, const std::string& lang);
// A chart's caption in "My reports": the figure, then the latest value with its unit.
std::string chartCaption(report::Figure figure, double latest, const std::string& lang);

// The figures behind the cards, one a line.
std::string figures(const report::Report& r, const std::string& lang);
// What the user said, fillers in brackets and each long pause marked where it fell.
std::string transcript(const report::Report& r, const std::string& lang);
std::string notes(const report::Report& r, const std::string& lang);
// One line of the list: when, which exercise, the figure that matters most.
std::string row(const report::Report& r, const std::string& lang, int utcOffset);

}  // namespace rehearse::report_texts
