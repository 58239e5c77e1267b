/*
 * Shows message boxes as native GTK dialogs without blocking: show_message builds the box, leaves
 * the completion with its response handler and returns. Each button's response id is its index in
 * the answer list, which is how on_response finds the answer again. The completion and the answers
 * live in a heap object that the signal connection owns, so they go when the box does.
 */
#include "shell/gtk/gtk_dialogs.h"

#include <gtk/gtk.h>

#include "shell/gtk/gtk_window.h"

namespace vurn::shell::gtk {
namespace {

GtkMessageType message_type(MessageKind kind) {
  switch (kind) {
    case MessageKind::warning:
      return GTK_MESSAGE_WARNING;
    case MessageKind::error:
      return GTK_MESSAGE_ERROR;
    case MessageKind::info:
      break;
  }
  return GTK_MESSAGE_INFO;
}

// GTK's own label for the button, in the user's language.
const char* system_label(MessageAnswer answer) {
  switch (answer) {
    case MessageAnswer::cancel:
      return g_dgettext("gtk30", "_Cancel");
    case MessageAnswer::yes:
      return g_dgettext("gtk30", "_Yes");
    case MessageAnswer::no:
      return g_dgettext("gtk30", "_No");
    case MessageAnswer::ok:
      break;
  }
  return g_dgettext("gtk30", "_OK");
}

// Lives as long as the box; dropping it unanswered drops the completion.
struct PendingMessage {
  MessageCompletion done;
  std::vector<MessageAnswer> answers;  // by response id
  MessageAnswer closing;
};

void on_response(GtkDialog* dialog, gint response, gpointer data) {
  auto* pending = static_cast<PendingMessage*>(data);
  // With two answers, 0 and 1 are buttons. Closing the box gives a negative id,
  // GTK_RESPONSE_DELETE_EVENT, and so the closing answer.
  bool is_button = response >= 0 && static_cast<std::size_t>(response) < pending->answers.size();
  MessageAnswer answer = is_button ? pending->answers[response] : pending->closing;
  // Taken out before the destroy, which lets go of the handler that owns pending. The completion
  // runs last, with the box already gone.
  MessageCompletion done = std::move(pending->done);
  gtk_widget_destroy(GTK_WIDGET(dialog));
  if (done) done(answer);
}

void free_pending(gpointer data, GClosure*) { delete static_cast<PendingMessage*>(data); }

// Null for no owner as well as for a window of another type; the box is then shown unowned and not
// modal.
GtkWindow* owner_window(Window* owner) {
  auto* window = dynamic_cast<GtkShellWindow*>(owner);
  return window ? window->gtk_window() : nullptr;
}

}  // namespace

void GtkDialogs::show_message(MessageRequest request, MessageCompletion done) {
  GtkWindow* owner = owner_window(request.owner);
  GtkWidget* dialog = gtk_message_dialog_new(
      owner,
      owner ? GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT) : GtkDialogFlags(0),
      message_type(request.kind), GTK_BUTTONS_NONE, "%s", request.message.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), request.title.c_str());

  auto answers = button_answers(request.buttons.set);
  const auto& labels = request.buttons.custom_labels;
  for (std::size_t i = 0; i < answers.size(); ++i) {
    // Custom labels go to the system unchanged: no mnemonic underscores.
    GtkWidget* button = i < labels.size() ? gtk_button_new_with_label(labels[i].c_str())
                                          : gtk_button_new_with_mnemonic(system_label(answers[i]));
    gtk_widget_set_can_default(button, TRUE);
    gtk_widget_show(button);
    gtk_dialog_add_action_widget(GTK_DIALOG(dialog), button, static_cast<gint>(i));
  }
  // Response 0 is the first answer, so Enter picks it. This has to follow the loop, since the
  // button must already be in the dialog and able to be the default.
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), 0);

  auto* pending = new PendingMessage{std::move(done), answers, closing_answer(request.buttons.set)};
  g_signal_connect_data(dialog, "response", G_CALLBACK(on_response), pending, free_pending,
                        GConnectFlags(0));
  gtk_window_present(GTK_WINDOW(dialog));
}

// show_file_dialog is in gtk_file_dialog.cpp.

}  // namespace vurn::shell::gtk
