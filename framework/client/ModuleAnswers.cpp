/*
 * Builds response handlers that own the caller's callback and turn the master's answer into a call
 * of it: a status other than Success goes through FailureText and Fail, and an empty callback is
 * skipped while the answer is still processed.
 */
#include "framework/client/ModuleAnswers.hpp"

#include <exception>

#include "framework/wire/SerializationExtensions.hpp"

namespace zarvo::ModuleAnswers {

std::string FailureText(const std::shared_ptr<IIncommingMessage>& response) { return Text(response, kUnknownError); }

void Fail(const SuccessCallback& callback, std::string_view error) {
    if (callback) callback(false, std::string(error));
}

void Fail(const ListCallback& callback, std::string_view error) {
    if (callback) callback({}, std::string(error));
}

ResponseCallback SuccessAnswer(SuccessCallback callback,
                               std::function<void(const std::shared_ptr<IIncommingMessage>&)> onSuccess) {
    return [callback = std::move(callback), onSuccess = std::move(onSuccess)](
               ResponseStatus status, const std::shared_ptr<IIncommingMessage>& response) {
        if (status != ResponseStatus::Success) return Fail(callback, FailureText(response));
        if (onSuccess) {
            try {
                onSuccess(response);
            } catch (const std::exception& error) {
                return Fail(callback, error.what());
            }
        }
        // Kept outside the try block, so an exception from the callback cannot lead to a second
        // call that reports failure.
        if (callback) callback(true, std::nullopt);
    };
}

ResponseCallback ListAnswer(ListCallback callback) {
    return [callback = std::move(callback)](ResponseStatus status, const std::shared_ptr<IIncommingMessage>& response) {
        if (status != ResponseStatus::Success) return Fail(callback, FailureText(response));
        std::vector<std::string> list;
        try {
            // A Success without a message leaves the list empty and still counts as success; a
            // body that cannot be read fails with the exception's text, and no partly read list is
            // passed on.
            if (response) SerializationExtensions::FromBytes(list, response->AsBytes());
        } catch (const std::exception& error) {
            return Fail(callback, error.what());
        }
        if (callback) callback(list, std::nullopt);
    };
}

}  // namespace zarvo::ModuleAnswers
