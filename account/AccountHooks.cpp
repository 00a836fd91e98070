/*
 * Keeps one process-wide set of callbacks; a reset leaves them all empty.
 */
#include "account/AccountHooks.h"

namespace Quorvel::Account {

AccountHooks& AccountHooks::Get() {
    static AccountHooks hooks;
    return hooks;
}

void AccountHooks::Reset() { Get() = AccountHooks{}; }

} // namespace Quorvel::Account
