// The default bodies of the host that go to the platform: the error box and the clipboard.
#include "engine/DocumentHost.h"

#include "platform/Clipboard.h"
#include "platform/Dialogs.h"

const std::string PendingImageStream;

void TDocumentHost::ShowErrorBox(const std::string& message) { ShowErrorMessage(message); }

void TDocumentHost::CopyToClipboard(const std::string& utf8) { ClipboardSetUtf8(utf8); }
