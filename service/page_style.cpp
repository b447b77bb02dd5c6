#include "service/html.h"
#include "service/routes.h"

#include <httplib.h>

namespace rehearse::service {
namespace {

// One sheet for every page: the app shows them in a phone-sized web view, so the layout is a
// single column with large tap targets, and text colours keep at least 4.5:1 on their
// background. Chinese pages get the CJK face of the same family by their lang attribute. The
// colours are the app's palette by value: the service shares nothing with the app but the
// wire, so a page looks like the panel around it without reading the app's files.
constexpr std::string_view kStylesheet = R"css(
:root {
  --text: #1f2a30; --muted: #4f5f68; --accent: #1b6580; --line: #d5dae1;
  --surface: #ffffff; --card: #f4f6f8; --error: #c62828; --error-bg: #fdecea;
  --notice-bg: #e1eff4; --radius: 12px; --gap: 16px;
}
* { box-sizing: border-box; }
html { -webkit-text-size-adjust: 100%; text-size-adjust: 100%; }
body {
  margin: 0 auto; max-width: 40rem; padding: var(--gap);
  font: 17px/1.55 "Noto Sans", "Noto Sans CJK TC", sans-serif;
  color: var(--text); background: var(--surface); overflow-wrap: anywhere;
}
:lang(zh-Hant) body { font-family: "Noto Sans CJK TC", "Noto Sans", sans-serif; }
:lang(zh-Hans) body { font-family: "Noto Sans CJK SC", "Noto Sans", sans-serif; }
h1 { font-size: 1.5rem; line-height: 1.3; margin: .25em 0 .75em; }
h2 { font-size: 1.2rem; line-height: 1.35; margin: 1.5em 0 .5em; }
p { margin: .5em 0 1em; }
a { color: var(--accent); text-underline-offset: .15em; }
.meta { color: var(--muted); font-size: .95rem; }
.error, .notice { padding: 12px var(--gap); border-radius: var(--radius); }
.error { color: var(--error); background: var(--error-bg); }
.notice { background: var(--notice-bg); }
ul.menu { list-style: none; padding: 0; margin: 0; border-top: 1px solid var(--line); }
ul.menu li { border-bottom: 1px solid var(--line); }
ul.menu a { display: block; padding: 14px 4px; min-height: 48px; text-decoration: none; }
.post { background: var(--card); border-radius: var(--radius); padding: 12px var(--gap); margin: 12px 0; }
.post h2 { margin-top: .25em; }
audio { display: block; width: 100%; margin: 8px 0; }
label { display: block; margin: 1em 0 .35em; font-weight: 600; }
input, select, button { font: inherit; }
input[type=text], input[type=email], input[type=password], input[type=number], select {
  display: block; width: 100%; min-height: 48px; padding: 10px 12px;
  border: 1px solid #7a8494; border-radius: 8px; background: var(--surface); color: var(--text);
}
button {
  min-height: 48px; padding: 10px 24px; border: 0; border-radius: 24px;
  background: var(--accent); color: #fff; font-weight: 600;
}
.post button { background: var(--surface); color: var(--accent); border: 1px solid var(--accent); }
dl { display: grid; grid-template-columns: auto 1fr; gap: 8px 16px; margin: 1em 0; }
dt { color: var(--muted); }
dd { margin: 0; font-weight: 600; }
fieldset.scale { border: 0; padding: 0; margin: 0 0 1.5em; }
fieldset.scale legend { font-weight: 600; padding: 0; margin-bottom: .5em; }
.scale label {
  display: flex; align-items: center; gap: 12px; margin: 0 0 6px; padding: 8px 12px;
  min-height: 48px; border: 1px solid var(--line); border-radius: 8px; font-weight: 400;
}
.scale input { width: 22px; height: 22px; margin: 0; flex: none; }
.scale .point { font-weight: 700; min-width: 1ch; }
)css";

}  // namespace

std::string_view pageStylesheet() { return kStylesheet; }

void addPageStyle(httplib::Server& server, ServiceContext&) {
  server.Get(std::string(kStylesheetPath), [](const httplib::Request&, httplib::Response& res) {
    res.set_header("Cache-Control", "no-cache");
    res.set_content(std::string(kStylesheet), "text/css; charset=utf-8");
  });
}

}  // namespace rehearse::service
