/*
 * Shows each notice through the current prompter, choosing the call by whether the notice carries
 * a kind.
 */
#include "widgets/show_notices.h"

#include "widgets/prompter.h"

namespace ordal {

void ShowNotices(const Notices& notices) {
  for (const Notice& notice : notices) {
    if (notice.Kind)
      CurrentPrompter().MsgBox(notice.Text, *notice.Kind, MsgButtons::Ok);
    else
      CurrentPrompter().ShowMessage(notice.Text);
  }
}

}  // namespace ordal
