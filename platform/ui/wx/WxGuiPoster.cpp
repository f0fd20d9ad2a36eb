/*
 * Queues calls from other code onto a wx event handler; one mutex keeps the handler from being
 * deleted while post is using it.
 */
#include "platform/ui/wx/WxGuiPoster.h"

#include <wx/event.h>

WxGuiPoster::WxGuiPoster() : handler_(new wxEvtHandler) {}

WxGuiPoster::~WxGuiPoster() {
    std::lock_guard<std::mutex> lock(mutex_);
    // The handler's destructor discards its pending calls.
    delete handler_;
    handler_ = nullptr;
}

void WxGuiPoster::post(std::function<void()> call) {
    if (!call) return;
    std::lock_guard<std::mutex> lock(mutex_);
    if (handler_) handler_->CallAfter(std::move(call));
}
