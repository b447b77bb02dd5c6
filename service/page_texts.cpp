/*
 * Holds the wording of the service's pages in three languages and finds it by key. The table is
 * built on the first lookup and is only read afterwards, so requests on several threads can share
 * it without a lock. Entries are plain text, not HTML: practice_pages.cpp and page_support.cpp
 * escape what they put into a page body, so an ampersand belongs here as a bare character.
 */
#include "service/html.h"

#include <array>
#include <map>

namespace rehearse::service {
namespace {

using Texts = std::map<std::string_view, std::array<std::string_view, 3>, std::less<>>;

// EN, TC, SC
const Texts& texts() {
  // Each row gives a key and then its wordings in the order of the Lang values. A row with too few
  // wordings still compiles and leaves the remaining ones empty, and of two rows with the same key
  // only one is kept, without an error. The limits in "vr.invalid" are written out in all three
  // languages and have to follow kMaxMinutes in practice_pages.cpp when that changes.
  static const Texts table = {
      {"menu", {"Menu", "選單", "菜单"}},
      {"close", {"Close", "關閉", "关闭"}},
      {"news", {"News", "最新消息", "最新消息"}},
      {"news.none", {"There is no news.", "暫時沒有消息。", "暂时没有消息。"}},
      {"website", {"Institution website", "機構網站", "机构网站"}},
      {"privacy", {"Privacy notice", "私隱聲明", "隐私声明"}},
      {"guide", {"User guide (PDF)", "使用指南（PDF）", "使用指南（PDF）"}},
      {"signout", {"Sign out", "登出", "登出"}},
      {"hello", {"Signed in as", "已登入：", "已登录："}},
      {"forum", {"Forum", "討論區", "讨论区"}},
      {"forum.module", {"Module", "單元", "单元"}},
      {"forum.none",
       {"No recordings have been shared yet.", "暫時沒有分享的錄音。", "暂时没有分享的录音。"}},
      {"forum.by", {"Shared by", "分享者", "分享者"}},
      {"transcript", {"Transcript", "文字稿", "文字稿"}},
      {"transcript.none",
       {"No words were recognised.", "未能辨識任何字詞。", "未能辨识任何字词。"}},
      {"analysis", {"Voice analysis", "聲音分析", "声音分析"}},
      {"duration", {"Duration", "長度", "长度"}},
      {"seconds", {"seconds", "秒", "秒"}},
      {"rate", {"Speaking rate", "語速", "语速"}},
      {"wpm", {"words per minute", "每分鐘字數", "每分钟字数"}},
      {"words", {"Words", "字數", "字数"}},
      {"saved", {"Saved", "儲存時間", "储存时间"}},
      {"notfound", {"This recording was not found.", "找不到這個錄音。", "找不到这个录音。"}},
      {"signin.again",
       {"Your sign-in has expired. Please sign in again.", "登入已過期，請重新登入。",
        "登录已过期，请重新登录。"}},
      {"vr", {"VR practice", "VR 練習", "VR 练习"}},
      {"vr.slides", {"Slides", "簡報", "幻灯片"}},
      {"vr.room", {"Room", "場景", "场景"}},
      {"vr.business", {"Business meeting room", "會議室", "会议室"}},
      {"vr.hall", {"Lecture hall", "演講廳", "演讲厅"}},
      {"vr.time", {"Planned time (minutes)", "預計時間（分鐘）", "预计时间（分钟）"}},
      {"vr.create", {"Create practice", "建立練習", "建立练习"}},
      {"vr.start", {"Start the practice", "開始練習", "开始练习"}},
      {"vr.created", {"Your practice is ready.", "練習已建立。", "练习已建立。"}},
      {"vr.recordings", {"Your practice recordings", "你的練習錄音", "你的练习录音"}},
      {"vr.share", {"Share to forum", "分享到討論區", "分享到讨论区"}},
      {"vr.shared", {"Shared to the forum.", "已分享到討論區。", "已分享到讨论区。"}},
      {"vr.invalid",
       {"Please choose slides, a room and a time of 1 to 60 minutes.",
        "請選擇簡報、場景及 1 至 60 分鐘的時間。", "请选择幻灯片、场景及 1 至 60 分钟的时间。"}},
      {"goforum", {"Go to the forum", "前往討論區", "前往讨论区"}},
      {"account.create", {"Create account", "建立帳戶", "建立账户"}},
      {"account.name", {"Name", "姓名", "姓名"}},
      {"account.email", {"E-mail", "電郵", "电邮"}},
      {"account.password",
       {"Password (at least 8 characters)", "密碼（最少 8 個字元）", "密码（最少 8 个字符）"}},
      {"account.created",
       {"Your account has been created. You can sign in now.", "帳戶已建立，你現在可以登入。",
        "账户已建立，你现在可以登录。"}},
      {"account.forgot", {"Forgot password", "忘記密碼", "忘记密码"}},
      {"account.send", {"Send", "傳送", "发送"}},
      {"account.sent",
       {"If an account exists for this address, a message with the next steps has been sent to it.",
        "如果這個地址有帳戶，我們已向它發送下一步的說明。",
        "如果这个地址有账户，我们已向它发送下一步的说明。"}},
      {"back", {"Back", "返回", "返回"}},
      {"nocontent", {"No content", "沒有內容", "没有内容"}},
      {"nocontent.text",
       {"There is no content for this page yet.", "這一頁暫時沒有內容。", "这一页暂时没有内容。"}},
      {"page.content", {"Learning content", "學習內容", "学习内容"}},
      {"page.example", {"Worked example", "示例", "示例"}},
      {"page.answer", {"Answers", "答案", "答案"}},
      {"page.glossary", {"Glossary", "詞彙表", "词汇表"}},
      {"questionnaire", {"Questionnaire", "問卷", "问卷"}},
      {"questionnaire.thanks", {"Thank you for your answers.", "謝謝你的回覆。", "谢谢你的回复。"}},
      {"questionnaire.submit", {"Submit", "提交", "提交"}},
      {"questionnaire.intro",
       {"How far do you agree with each statement?", "你有多同意以下每一句？",
        "你有多同意以下每一句？"}},
  };
  return table;
}

}  // namespace

// The view returned for a known key points at a string literal and stays valid for the whole run.
std::string_view text(std::string_view key, Lang lang) {
  auto it = texts().find(key);
  // An unknown key comes back as its own text, so a mistyped "vr.rom" appears on the page as
  // "vr.rom" instead of failing. That view refers to the caller's key and lives only as long as
  // the key does.
  if (it == texts().end()) return key;
  // The numeric value of lang is the column: for "close", 0 gives "Close" and 1 gives "關閉". The
  // index is unchecked, so a fourth language needs a wider array and a fourth wording in every row
  // first.
  return it->second[static_cast<std::size_t>(lang)];
}

}  // namespace rehearse::service
