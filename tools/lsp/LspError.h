// The errors of the JSON-RPC protocol a language server answers with, and the exception a handler throws
// to answer a request with one.
#pragma once

#include <stdexcept>
#include <string>

enum class TLspErrorCode : int {
    ParseError = -32700,
    InvalidRequest = -32600,
    MethodNotFound = -32601,
    InvalidParams = -32602,
    InternalError = -32603,
    ServerNotInitialized = -32002,
    RequestFailed = -32803,
    RequestCancelled = -32800,
};

// Thrown by a handler (or the session) to answer the request with this error instead of a result.
class TLspError : public std::runtime_error {
public:
    TLspError(TLspErrorCode code, const std::string& message) : std::runtime_error(message), Code(code) {}
    TLspErrorCode Code;
};
