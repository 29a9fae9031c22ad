// The methods the language server knows: for each, its handler and what it adds to the server's
// capabilities. The table is in LspMethods.cpp.
#pragma once

#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>
#include <variant>

class TLspSession;

// Answers a request (the result) or takes a notification (the result is dropped). May raise TLspError.
using TLspHandler = nlohmann::json (*)(TLspSession& session, const nlohmann::json& params);
// Answers a request by appending the JSON text of its result to result: an answer of tens of thousands of
// entries is written without a JSON value for each. May raise TLspError, and what it appended is dropped.
using TLspTextHandler = void (*)(TLspSession& session, const nlohmann::json& params, std::string& result);
// Adds what the method serves to the "capabilities" of the answer to "initialize".
using TLspCapability = void (*)(nlohmann::json& capabilities, const TLspSession& session);

struct TLspMethod {
    std::string_view Name;
    std::variant<TLspHandler, TLspTextHandler> Handler;
    TLspCapability Capability;  // nullptr: the method needs none
};

std::span<const TLspMethod> LspMethods();
// The method of that name, or nullptr.
const TLspMethod* FindLspMethod(std::string_view name);
// The capabilities of every method in the table.
nlohmann::json ServerCapabilities(const TLspSession& session);
