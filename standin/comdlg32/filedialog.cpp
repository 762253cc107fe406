// Open and save file dialogs: never shown; each call records its request and takes the script's
// next answer in a scripted run, else the next answer that a test queued.
#include <string.h>

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "../script/script.h"
#include "../user32/user32_internal.h"
#include "commdlg.h"
#include "standin/control.h"

namespace standin {
namespace {

// One answer for the next dialog: when cancel is set the call returns FALSE and error becomes its
// extended error; otherwise path goes to script::FillFileAnswer.
struct Answer {
  bool cancel;
  DWORD error;
  std::string path;
};

// State shared by both dialogs and the test calls, read and written only under lock. Answers are
// taken from the front of the queue. Records grow by one for each call whose structure size is
// accepted. error is what CommDlgExtendedError returns.
struct Dialogs {
  std::mutex lock;
  std::deque<Answer> answers;
  std::vector<StandinFileDialog> records;
  DWORD error = 0;
};

Dialogs &AllDialogs() {
  // Allocated once and never destroyed, so it stays usable while other static objects are torn
  // down.
  static auto *dialogs = new Dialogs;
  return *dialogs;
}

void ResetDialogs() {
  Dialogs &d = AllDialogs();
  std::lock_guard<std::mutex> guard(d.lock);
  d.answers.clear();
  d.records.clear();
  d.error = 0;
}

ResetRegistrar resetDialogs(ResetDialogs);

// A script's "file PATH" (or "file cancel") answers the next file dialog.
ScriptVerbRegistrar fileAnswer("file", nullptr);

// Bytes of a filter list: pairs of strings ended by an empty string.
DWORD FilterBytes(const char *filter) {
  const char *p = filter;
  while (*p) p += strlen(p) + 1;
  // Walks string by string until it meets the empty one, and the count includes that last
  // terminator: "A\0*.a\0\0" gives 2 + 4 + 1 = 7 bytes.
  return static_cast<DWORD>(p - filter + 1);
}

StandinFileDialog Describe(const OPENFILENAMEA &ofn, bool save) {
  StandinFileDialog r{};
  r.save = save;
  r.structSize = ofn.lStructSize;
  r.owner = ofn.hwndOwner;
  r.instance = ofn.hInstance;
  if (ofn.lpstrFilter) {
    DWORD bytes = FilterBytes(ofn.lpstrFilter);
    r.filterBytes = bytes;
    // Only as much of the filter as fits in the record is copied, while filterBytes keeps the full
    // length.
    memcpy(r.filter, ofn.lpstrFilter, bytes < sizeof r.filter ? bytes : sizeof r.filter);
  }
  r.customFilter = ofn.lpstrCustomFilter != nullptr;
  r.filterIndex = ofn.nFilterIndex;
  if (ofn.lpstrFile && ofn.nMaxFile) {
    size_t n = strnlen(ofn.lpstrFile, ofn.nMaxFile);
    // Capped one byte short of the buffer, so the zero-initialised record keeps initialFile
    // terminated.
    if (n >= sizeof r.initialFile) n = sizeof r.initialFile - 1;
    memcpy(r.initialFile, ofn.lpstrFile, n);
  }
  r.maxFile = ofn.nMaxFile;
  r.fileTitle = ofn.lpstrFileTitle != nullptr;
  r.maxFileTitle = ofn.nMaxFileTitle;
  r.initialDir = ofn.lpstrInitialDir != nullptr;
  r.title = ofn.lpstrTitle != nullptr;
  r.defExt = ofn.lpstrDefExt != nullptr;
  r.hook = ofn.lpfnHook != nullptr;
  r.templateName = ofn.lpTemplateName != nullptr;
  r.flags = ofn.Flags;
  return r;
}

BOOL Fail(Dialogs &d, DWORD error) {
  d.error = error;
  return FALSE;
}

BOOL RunDialog(LPOPENFILENAMEA ofn, bool save) {
  std::vector<std::string> scripted;
  const bool fromScript = TakeScriptAnswer("file", &scripted) && scripted.size() == 1;
  Dialogs &d = AllDialogs();
  std::lock_guard<std::mutex> guard(d.lock);
  // A script answer goes to the front, ahead of any answers a test queued, and it is added before
  // the structure is checked.
  if (fromScript) d.answers.push_front(Answer{scripted[0] == "cancel", 0, scripted[0]});
  if (!ofn) return Fail(d, CDERR_INITIALIZATION);
  if (ofn->lStructSize != sizeof(OPENFILENAMEA) && ofn->lStructSize != OPENFILENAME_SIZE_VERSION_400A)
    return Fail(d, CDERR_STRUCTSIZE);
  // Recorded after the size check and before the file buffer check, so a call without a buffer
  // still shows up in the records.
  d.records.push_back(Describe(*ofn, save));
  if (!ofn->lpstrFile || ofn->nMaxFile == 0) return Fail(d, CDERR_INITIALIZATION);
  // With nothing queued the call fails like a cancel and leaves extended error 0.
  if (d.answers.empty()) return Fail(d, 0);
  Answer answer = d.answers.front();
  d.answers.pop_front();
  if (answer.cancel) return Fail(d, answer.error);

  // A nonzero error from filling in the answer becomes the call's extended error.
  if (DWORD error = script::FillFileAnswer(ofn, answer.path)) return Fail(d, error);
  d.error = 0;
  return TRUE;
}

}  // namespace
}  // namespace standin

using namespace standin;

extern "C" {

BOOL WINAPI GetOpenFileNameA(LPOPENFILENAMEA lpofn) { return RunDialog(lpofn, false); }
BOOL WINAPI GetSaveFileNameA(LPOPENFILENAMEA lpofn) { return RunDialog(lpofn, true); }

DWORD WINAPI CommDlgExtendedError(void) {
  Dialogs &d = AllDialogs();
  std::lock_guard<std::mutex> guard(d.lock);
  return d.error;
}

void StandinQueueFileDialogAnswer(const char *path) {
  Dialogs &d = AllDialogs();
  std::lock_guard<std::mutex> guard(d.lock);
  // A null path queues a cancel with extended error 0.
  d.answers.push_back(Answer{path == nullptr, 0, path ? path : ""});
}

void StandinQueueFileDialogError(DWORD error) {
  Dialogs &d = AllDialogs();
  std::lock_guard<std::mutex> guard(d.lock);
  // Queues a failing answer: the dialog returns FALSE and CommDlgExtendedError gives error.
  d.answers.push_back(Answer{true, error, ""});
}

int StandinFileDialogCount(void) {
  Dialogs &d = AllDialogs();
  std::lock_guard<std::mutex> guard(d.lock);
  return static_cast<int>(d.records.size());
}

BOOL StandinGetFileDialog(int i, StandinFileDialog *out) {
  Dialogs &d = AllDialogs();
  std::lock_guard<std::mutex> guard(d.lock);
  // An index out of range or a null out gives FALSE and leaves out untouched.
  if (i < 0 || static_cast<size_t>(i) >= d.records.size() || !out) return FALSE;
  *out = d.records[i];
  return TRUE;
}

}  // extern "C"
