#pragma once
// Opening web pages, store pages and the e-mail composer with the desktop's own handler:
// `xdg-open URL`, started directly (no shell sees the address). Only http, https and mailto
// addresses are opened; anything else is refused with a log line.
#include <functional>
#include <string>
#include <sys/types.h>

namespace platform {

// Whether `url` is an address the game may hand to the desktop: an http or https address with
// a host, or a mailto address, with no spaces or control characters.
bool IsOpenableLink(const std::string& url);

// Opens the address; false when it was refused or the handler could not be started.
bool OpenLink(const std::string& url);

// "mailto:" + address with its subject and body percent-encoded.
std::string MailtoLink(const std::string& address, const std::string& subject, const std::string& body = {});

// Who starts the handler: by default posix_spawnp of "xdg-open"; tests put a recorder here.
// Returns the started process (0 when none was started, -1 on failure).
using LinkLauncher = std::function<pid_t(const std::string& url)>;
void SetLinkLauncher(LinkLauncher launcher);
void ResetLinkLauncher();
// The default launcher; it returns the child's id, which the caller may wait for.
pid_t SpawnXdgOpen(const std::string& url);

}  // namespace platform
