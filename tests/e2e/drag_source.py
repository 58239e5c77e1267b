"""Another program's window at the top-left corner of the screen whose whole
area can be dragged, carrying a file URI and text, as a file manager would.

Prints "drag-failed <result>" or "drag-end" as the drag finishes.
"""
import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, Gtk  # noqa: E402

window = Gtk.Window(title="drag source")
window.set_default_size(200, 150)
window.move(0, 0)
area = Gtk.EventBox()
area.add(Gtk.Label(label="drag from here"))
window.add(area)
area.drag_source_set(Gdk.ModifierType.BUTTON1_MASK,
                     [Gtk.TargetEntry.new("text/uri-list", 0, 0),
                      Gtk.TargetEntry.new("text/plain", 0, 1)],
                     Gdk.DragAction.COPY)


def give(widget, context, data, info, time):
    if info == 0:
        data.set_uris(["file:///etc/hostname"])
    else:
        data.set_text("from outside", -1)


area.connect("drag-data-get", give)
area.connect("drag-failed",
             lambda widget, context, result: print("drag-failed", result.value_nick, flush=True))
area.connect("drag-end", lambda *a: print("drag-end", flush=True))
window.connect("destroy", Gtk.main_quit)
window.show_all()
Gtk.main()
