#include <zephrin/codec.hpp>

// Deciding where the first response in a connection's read buffer ends. The check runs again on
// every arrival of data; ResponseScanState keeps the position reached so that a long chunked
// body or a slowly arriving head is read once in total rather than once per arrival.

namespace zephrin {

void ResponseScanState::reset() {
    phase_ = Phase::SeekingHead;
    head_.reset();
    chunks_.reset(0);
    malformation_.reset();
    scanned_ = 0;
    messageLength_ = 0;
}

bool isResponseComplete(std::string_view buffer, RequestMethod method, bool peerClosed,
                        ResponseFraming& framing) {
    return scanResponse(buffer, method, peerClosed, framing) == ResponseCompleteness::Complete;
}

bool isResponseComplete(std::string_view buffer, RequestMethod method, bool peerClosed,
                        ResponseFraming& framing, ResponseScanState& state) {
    return scanResponse(buffer, method, peerClosed, framing, state) ==
           ResponseCompleteness::Complete;
}

ResponseCompleteness scanResponse(std::string_view buffer, RequestMethod method, bool peerClosed,
                                  ResponseFraming& framing) {
    // Nobody can build a response from this scan's findings, so the chunk boundaries are not
    // kept.
    ResponseScanState state;
    state.chunks_.forgetChunks();
    return scanResponse(buffer, method, peerClosed, framing, state);
}

ResponseCompleteness scanResponse(std::string_view buffer, RequestMethod method, bool peerClosed,
                                  ResponseFraming& framing, ResponseScanState& state) {
    using Phase = ResponseScanState::Phase;
    constexpr auto Incomplete = ResponseCompleteness::Incomplete;
    constexpr auto Complete = ResponseCompleteness::Complete;
    if (buffer.size() < state.scanned_) state.reset();
    state.scanned_ = buffer.size();
    framing = ResponseFraming{};
    const auto malformed = [&state, &framing](MalformedResponse what) {
        state.phase_ = Phase::Malformed;
        state.malformation_ = what;
        framing.malformation = what;
        return ResponseCompleteness::Malformed;
    };

    if (state.phase_ == Phase::SeekingHead) {
        switch (state.head_.parse(buffer, method)) {
            case ParseProgress::NeedMore:
                return Incomplete;
            case ParseProgress::Malformed:
                return malformed(state.head_.malformation());
            case ParseProgress::Done:
                break;
        }
        const ResponseHead& head = state.head_.head();
        switch (head.framing) {
            case BodyFraming::None:
                state.phase_ = Phase::Complete;
                state.messageLength_ = head.length;
                break;
            case BodyFraming::ContentLength:
                state.phase_ = Phase::Sized;
                state.messageLength_ = head.length + static_cast<std::size_t>(head.contentLength);
                break;
            case BodyFraming::Chunked:
                state.phase_ = Phase::Chunked;
                state.chunks_.reset(head.length);
                break;
            case BodyFraming::UntilClose:
                state.phase_ = Phase::UntilClose;
                break;
        }
    }
    framing.closeAfter = state.head_.head().closeAfter;

    switch (state.phase_) {
        case Phase::SeekingHead:
            return Incomplete;
        case Phase::Malformed:
            framing.malformation = state.malformation_;
            return ResponseCompleteness::Malformed;
        case Phase::Complete:
            break;
        case Phase::Sized:
            if (buffer.size() < state.messageLength_) return Incomplete;
            state.phase_ = Phase::Complete;
            break;
        case Phase::UntilClose:
            // The phase stays: a longer buffer, closed later, is a longer message.
            if (!peerClosed) return Incomplete;
            framing.closeAfter = true;
            state.messageLength_ = buffer.size();
            break;
        case Phase::Chunked:
            switch (state.chunks_.walk(buffer)) {
                case ParseProgress::NeedMore:
                    return Incomplete;
                case ParseProgress::Malformed:
                    return malformed(state.chunks_.malformation());
                case ParseProgress::Done:
                    state.phase_ = Phase::Complete;
                    state.messageLength_ = state.chunks_.end();
                    break;
            }
            break;
    }
    framing.messageLength = state.messageLength_;
    return Complete;
}

}  // namespace zephrin
