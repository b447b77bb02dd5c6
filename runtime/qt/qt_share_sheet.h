#pragma once
// The share sheet on a desktop: a dialog that saves a copy of the file to a place the person
// chooses, or opens it with the desktop's default application. Non-modal, so the frame loop
// keeps running while it is open.
#include <QPointer>
#include <QWidget>

#include "platform/share_sheet.h"

namespace rehearse {

class QtShareSheet : public ShareSheet {
 public:
  explicit QtShareSheet(QWidget& window) : window_(&window) {}
  void share(const std::filesystem::path& file, const std::string& subject, const std::string& text) override;

 private:
  QPointer<QWidget> window_;
};

}  // namespace rehearse
