// The start-up dialog on the test display: the real GTK dialog, driven the way a user would.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/AppSettings.h"
#include "app/StartupDialog.h"
#include "gl/RenderContext.h"

namespace {

// Walks the tree depth first, each parent before its children, and so gives the list the order
// that Combo counts by. gtk_container_forall also visits internal children, which
// gtk_container_foreach would leave out. The callback is a plain C function and cannot capture, so
// the vector travels as its data pointer.
void CollectWidgets(GtkWidget* widget, std::vector<GtkWidget*>* pOut)
{
    pOut->push_back(widget);
    if (GTK_IS_CONTAINER(widget)) {
        gtk_container_forall(
            GTK_CONTAINER(widget),
            [](GtkWidget* child, gpointer data) { CollectWidgets(child, static_cast<std::vector<GtkWidget*>*>(data)); },
            pOut);
    }
}

// The dialog as the user sees it.
struct ShownDialog {
    // The window and the widgets are borrowed without a reference, so they are good only while the
    // dialog exists, that is, inside the user callback.
    GtkWindow* window = nullptr;
    std::vector<GtkWidget*> widgets;

    // Toggle and check buttons are GtkButtons too, so this also finds "Shadows" and "Loop Demo".
    // The label must match exactly and the first match wins. A button without a label returns
    // null, which must not reach std::string.
    GtkWidget* Button(const char* label) const
    {
        for (GtkWidget* w : widgets) {
            if (GTK_IS_BUTTON(w) && gtk_button_get_label(GTK_BUTTON(w)) != nullptr &&
                std::string(gtk_button_get_label(GTK_BUTTON(w))) == label) {
                return w;
            }
        }
        return nullptr;
    }
    // The combo boxes in template order: antialiasing, then aspect ratio.
    GtkComboBox* Combo(int nth) const
    {
        // The count goes down only at combo boxes, because && skips nth-- for other widgets. With
        // nth = 1 the first combo box lowers it to 0 and the second is returned; past the last one
        // the result is null.
        for (GtkWidget* w : widgets) {
            if (GTK_IS_COMBO_BOX_TEXT(w) && nth-- == 0) {
                return GTK_COMBO_BOX(w);
            }
        }
        return nullptr;
    }
    void Key(guint keyval) const
    {
        GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
        // gdk_event_free drops the event's reference to its window, so the event has to be given
        // one of its own.
        event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(GTK_WIDGET(window))));
        event->key.keyval = keyval;
        gtk_widget_event(GTK_WIDGET(window), event);
        gdk_event_free(event);
    }
    void Mouse(GdkEventType type, double x, double y) const
    {
        GdkEvent* event = gdk_event_new(type);
        GdkWindow* own = gtk_widget_get_window(GTK_WIDGET(window));
        // Motion and button events are different members of the GdkEvent union, so the type
        // decides which one is filled. The coordinates are relative to the dialog's window; the
        // root coordinates stay zero.
        if (type == GDK_MOTION_NOTIFY) {
            event->motion.window = GDK_WINDOW(g_object_ref(own));
            event->motion.x = x;
            event->motion.y = y;
        } else {
            event->button.window = GDK_WINDOW(g_object_ref(own));
            event->button.button = 1;
            event->button.x = x;
            event->button.y = y;
        }
        gtk_widget_event(GTK_WIDGET(window), event);
        gdk_event_free(event);
    }
};

// Runs the start-up dialog; user acts on it once it is on screen, then the dialog's result is
// returned.
INT_PTR RunDialog(const std::function<void(const ShownDialog&)>& user)
{
    struct Script {
        const std::function<void(const ShownDialog&)>* user;
        bool done = false;
    } script{&user};
    // The timer has to be set before ShowStartupDialog, which returns only when the dialog has
    // ended; it then fires from the dialog's own event loop. Script can live on the stack because
    // this function waits there meanwhile.
    g_timeout_add(
        50,
        [](gpointer data) -> gboolean {
            auto* s = static_cast<Script*>(data);
            GList* windows = gtk_window_list_toplevels();
            for (GList* item = windows; item != nullptr && !s->done; item = item->next) {
                GtkWindow* window = GTK_WINDOW(item->data);
                // Until a visible window with this title turns up, the timer keeps trying every 50
                // ms. The title may be null, which std::string cannot take.
                if (gtk_widget_get_visible(GTK_WIDGET(window)) && gtk_window_get_title(window) != nullptr &&
                    std::string(gtk_window_get_title(window)) == "Dialog") {
                    ShownDialog shown;
                    shown.window = window;
                    CollectWidgets(GTK_WIDGET(window), &shown.widgets);
                    // Ends the loop after this window: the user's action may close the dialog, and
                    // the rest of the list should not be looked at after that.
                    s->done = true;
                    (*s->user)(shown);
                }
            }
            // Only the list belongs to the caller, not the windows in it.
            g_list_free(windows);
            return s->done ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
        },
        &script);
    const INT_PTR result = ShowStartupDialog(nullptr);
    // Without this, a dialog that returned 0 without ever appearing would pass for a cancelled
    // one.
    EXPECT_TRUE(script.done) << "the dialog never showed";
    return result;
}

class StartupDialogDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs the test X server";
        unsetenv("ORBELUNE_UNATTENDED");
        // The lists come from the render context's multisampling modes.
        ASSERT_TRUE(UtilGL::RenderContext::Create(32, 24, 8));
        // The settings are one object shared by the whole process, so each test starts from the
        // defaults, not from the choices of the one before.
        GetAppSettings() = AppSettings();
    }
    void TearDown() override { UtilGL::RenderContext::Delete(); }
};

} // namespace

TEST_F(StartupDialogDisplay, ShowsItsControlsAndRunDemoKeepsTheDefaults)
{
    const int modes = UtilGL::RenderContext::GetMultisamplingModeCount();
    const INT_PTR result = RunDialog([modes](const ShownDialog& dialog) {
        EXPECT_TRUE(gtk_window_get_modal(dialog.window));
        EXPECT_FALSE(gtk_window_get_skip_taskbar_hint(dialog.window)); // a taskbar entry
        GtkWidget* shadows = dialog.Button("Shadows");
        ASSERT_NE(shadows, nullptr);
        EXPECT_FALSE(gtk_widget_get_sensitive(shadows));
        EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(shadows)));
        GtkWidget* loop = dialog.Button("Loop Demo");
        ASSERT_NE(loop, nullptr);
        EXPECT_TRUE(gtk_widget_get_sensitive(loop));
        EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(loop)));
        ASSERT_NE(dialog.Combo(0), nullptr);
        ASSERT_NE(dialog.Combo(1), nullptr);
        // GTK returns a newly allocated copy of the text, hence the g_free calls below.
        gchar* antialiasing = gtk_combo_box_text_get_active_text(GTK_COMBO_BOX_TEXT(dialog.Combo(0)));
        gchar* aspect = gtk_combo_box_text_get_active_text(GTK_COMBO_BOX_TEXT(dialog.Combo(1)));
        EXPECT_STREQ(antialiasing, "Disabled");
        EXPECT_STREQ(aspect, "4:3");
        g_free(antialiasing);
        g_free(aspect);
        // One row for "Disabled" and one for each mode: a driver with 3 modes gives 4 rows.
        EXPECT_EQ(gtk_tree_model_iter_n_children(gtk_combo_box_get_model(dialog.Combo(0)), nullptr), 1 + modes);
        EXPECT_EQ(gtk_tree_model_iter_n_children(gtk_combo_box_get_model(dialog.Combo(1)), nullptr), 5);
        // The default widget is the one Enter activates.
        EXPECT_TRUE(gtk_widget_has_default(dialog.Button("Run Demo")));
        gtk_button_clicked(GTK_BUTTON(dialog.Button("Run Demo")));
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(GetAppSettings().samples, 1);
    // The setting is 1.5 times the ratio shown: 4:3 gives 1.5 * 4 / 3 = 2.0, 16:9 gives 2.66666
    // and 2:1 gives 3.0, the values the tests below expect.
    EXPECT_FLOAT_EQ(GetAppSettings().aspect, 2.0f);
    EXPECT_FALSE(GetAppSettings().loop);
    EXPECT_FALSE(GetAppSettings().shadows);
}

TEST_F(StartupDialogDisplay, ChoicesReachTheSettings)
{
    const int modes = UtilGL::RenderContext::GetMultisamplingModeCount();
    // With no modes the list holds only "Disabled", so there would be nothing to choose.
    if (modes == 0) {
        GTEST_SKIP() << "the driver offers no multisampling mode";
    }
    int lastSamples = 0;
    int format = 0;
    ASSERT_TRUE(UtilGL::RenderContext::GetMultisamplingMode(modes - 1, &lastSamples, &format));
    const INT_PTR result = RunDialog([modes](const ShownDialog& dialog) {
        // Row 0 is "Disabled", so mode i stands in row i + 1. The last mode, modes - 1, whose
        // sample count was read above, is therefore row modes.
        gtk_combo_box_set_active(dialog.Combo(0), modes);
        gtk_combo_box_set_active(dialog.Combo(1), 2); // 16:9
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(dialog.Button("Loop Demo")), TRUE);
        gtk_button_clicked(GTK_BUTTON(dialog.Button("Run Demo")));
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(GetAppSettings().samples, lastSamples);
    EXPECT_FLOAT_EQ(GetAppSettings().aspect, 2.66666f);
    EXPECT_TRUE(GetAppSettings().loop);
}

TEST_F(StartupDialogDisplay, TypedTextSelectsNothingAndLeavesTheValues)
{
    // Both values differ from the 2.0 and 1 that an untouched dialog leaves, so a fall back to the
    // defaults would show.
    GetAppSettings().aspect = 2.4f;
    GetAppSettings().samples = 4;
    const INT_PTR result = RunDialog([](const ShownDialog& dialog) {
        for (int i = 0; i < 2; ++i) {
            // Typing into the entry of a combo box leaves it without an active row, unlike
            // gtk_combo_box_set_active. Run Demo then has no choice to take over, and the earlier
            // values must survive.
            gtk_entry_set_text(GTK_ENTRY(gtk_bin_get_child(GTK_BIN(dialog.Combo(i)))), "21:9");
        }
        gtk_button_clicked(GTK_BUTTON(dialog.Button("Run Demo")));
    });
    EXPECT_EQ(result, 1);
    EXPECT_FLOAT_EQ(GetAppSettings().aspect, 2.4f);
    EXPECT_EQ(GetAppSettings().samples, 4);
}

TEST_F(StartupDialogDisplay, EnterInTheAspectFieldRunsTheDemo)
{
    const INT_PTR result = RunDialog([](const ShownDialog& dialog) {
        gtk_combo_box_set_active(dialog.Combo(1), 4); // 2:1
        // "activate" is what a GtkEntry emits when Enter is pressed in it. Run Demo is not clicked
        // here, so the result 1 can only come from the field.
        g_signal_emit_by_name(gtk_bin_get_child(GTK_BIN(dialog.Combo(1))), "activate");
    });
    EXPECT_EQ(result, 1);
    EXPECT_FLOAT_EQ(GetAppSettings().aspect, 3.0f);
}

TEST_F(StartupDialogDisplay, CancelEscapeAndTheCloseBoxCancel)
{
    const std::vector<std::function<void(const ShownDialog&)>> ways = {
        [](const ShownDialog& dialog) { gtk_button_clicked(GTK_BUTTON(dialog.Button("Cancel"))); },
        [](const ShownDialog& dialog) { dialog.Key(GDK_KEY_Escape); },
        [](const ShownDialog& dialog) { gtk_window_close(dialog.window); },
    };
    for (size_t i = 0; i < ways.size(); ++i) {
        // SetUp runs once for the whole test, not for each way, so the defaults are put back here.
        GetAppSettings() = AppSettings();
        EXPECT_EQ(RunDialog(ways[i]), 0) << "way " << i;
        EXPECT_FLOAT_EQ(GetAppSettings().aspect, 2.0f);
    }
}

TEST_F(StartupDialogDisplay, DraggingByTheClientAreaMovesTheDialog)
{
    POINT cursor{};
    const INT_PTR result = RunDialog([&cursor](const ShownDialog& dialog) {
        // The made-up events do not move the real pointer. The press fixes the grip at (30, 12),
        // and the dialog is expected where that point lies under the real cursor: with the cursor
        // at (200, 100) the window belongs at (170, 88). The motion's own 31, 13 does not enter
        // into it.
        dialog.Mouse(GDK_BUTTON_PRESS, 30, 12);
        GetCursorPos(&cursor);
        dialog.Mouse(GDK_MOTION_NOTIFY, 31, 13);
        // The move takes effect through the event queue, so the queue is emptied before the
        // position is read.
        while (gtk_events_pending()) {
            gtk_main_iteration();
        }
        gint x = 0;
        gint y = 0;
        gtk_window_get_position(dialog.window, &x, &y);
        EXPECT_EQ(x, cursor.x - 30);
        EXPECT_EQ(y, cursor.y - 12);
        dialog.Mouse(GDK_BUTTON_RELEASE, 31, 13);
        gtk_button_clicked(GTK_BUTTON(dialog.Button("Cancel")));
    });
    EXPECT_EQ(result, 0);
}
