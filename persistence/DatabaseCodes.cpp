// The database's queries on e-mail confirmation and password-reset codes. Codes are kept by
// the lower-cased address (SQLite's lower(), ASCII letters), so that an address finds its
// code whatever letter case it is typed in.
#include "persistence/Database.hpp"

namespace zarvo {
namespace {

constexpr std::size_t kCodeColumns = 2;  // email, code

std::optional<std::string> CodeOf(const Database::Rows& rows, std::string_view table) {
    if (rows.size() != 1 || !rows[0].HasColumns(kCodeColumns, table) || rows[0].IsNull(1)) return std::nullopt;
    return rows[0].Text(1);
}

}  // namespace

std::optional<std::string> Database::MultipleSceneAddOn_GetEmailConfirmationCode(const std::string& email) {
    return CodeOf(
        ExecuteReader("SELECT * FROM email_confirmation_codes WHERE email=lower(@email)", {{"@email", email}}),
        "email_confirmation_codes");
}

std::optional<std::string> Database::MultipleSceneAddOn_GetPasswordResetCode(const std::string& email) {
    return CodeOf(ExecuteReader("SELECT * FROM password_reset_codes WHERE email=lower(@email)", {{"@email", email}}),
                  "password_reset_codes");
}

void Database::MultipleSceneAddOn_SaveEmailConfirmationCode(const std::string& email, const std::string& code) {
    ExecuteNonQuery("INSERT OR REPLACE INTO email_confirmation_codes VALUES (lower(@email), @code)",
                    {{"@email", email}, {"@code", code}});
}

void Database::MultipleSceneAddOn_SavePasswordResetCode(const std::string& email,
                                                        const std::optional<std::string>& code) {
    ExecuteNonQuery("INSERT OR REPLACE INTO password_reset_codes VALUES (lower(@email), @code)",
                    {{"@email", email}, {"@code", code}});
}

}  // namespace zarvo
