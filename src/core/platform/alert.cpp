/*
 * Passes alerts and notices to the installed handlers, which print to standard error until
 * replaced. Each handler is a function pointer held in an atomic, so one thread may replace it
 * while another is showing a message.
 */
#include "core/platform/alert.h"

#include <atomic>
#include <cstdio>

namespace platform {

namespace {

void PrintAlert(const std::string&, const std::string& text, const std::string&) {
    std::fprintf(stderr, "%s\n", text.c_str());
}

void PrintNotice(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
}

std::atomic<AlertHandler> handler{PrintAlert};
std::atomic<NoticeHandler> noticeHandler{PrintNotice};

} // namespace

void ShowAlert(const std::string& title, const std::string& text, const std::string& button) {
    handler.load()(title, text, button);
}

void SetAlertHandler(AlertHandler replacement) {
    // Null restores the printing handler, so ShowAlert can call the pointer without a test.
    handler.store(replacement ? replacement : PrintAlert);
}

void ShowNotice(const std::string& text) {
    noticeHandler.load()(text);
}

void SetNoticeHandler(NoticeHandler replacement) {
    noticeHandler.store(replacement ? replacement : PrintNotice);
}

} // namespace platform
