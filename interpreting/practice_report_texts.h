#pragma once
// The report panel's words in the module's three languages; numbers come in as they are shown.
#include <string>

#include "report/practice_report.h"

namespace rehearse::report_texts {

struct Labels {
  const char* title;
  const char* legend;
  const char* close;
  const char* listTitle;
  const char* noReports;
  const char* myReports;
};

const Labels& labels(const std::string& lang);
std::string subtitle(const report::Report& r, const std::string& lang);
std::string figures(const report::Report& r, const std::string& lang);
std::string notes(const report::Report& r, const std::string& lang);
// One line of the list: when, which exercise, the figure that matters most.
std::string row(const report::Report& r, const std::string& lang);

}  // namespace rehearse::report_texts
