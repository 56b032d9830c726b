/*
 * Maps each request failure reason to the UTF-8 message shown to the user; None and Interrupted
 * both give an empty string, since neither needs a message.
 */
#include "web/request_failure.h"

namespace tavolin {

const char* requestFailureMessage(RequestFailure failure) {
    switch (failure) {
        case RequestFailure::None:
        case RequestFailure::Interrupted:
            return "";
        case RequestFailure::NotSent:
            return "无法向教务网站发出请求";
        case RequestFailure::CannotConnect:
            return "无法连接教务网站，请检查网络后重试";
        case RequestFailure::TimedOut:
            return "教务网站响应超时，请稍后重试";
        case RequestFailure::ConnectionCut:
            return "与教务网站的连接中断，请重试";
        case RequestFailure::TooManyRedirects:
            return "教务网站的网页不断跳转，无法打开";
        case RequestFailure::TooLarge:
            return "教务网站返回的网页过大";
        case RequestFailure::NotHttp:
            return "教务网站的回应无法识别";
    }
    // Reached only by a value outside the listed enumerators, such as one cast from an integer; it
    // also gets an empty message.
    return "";
}

}  // namespace tavolin
