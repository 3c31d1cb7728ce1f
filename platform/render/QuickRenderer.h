// Draws a screen's view tree in a Qt Quick window, keeps it in step frame by frame (only what changed),
// turns mouse input into touches and keys into keyboard focus moves, hosts native text editing and the web
// pages, shows the tree to the platform's accessibility, and takes screenshots.
#pragma once

#include "platform/render/ViewPresenter.h"

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>

class QKeyEvent;
class QQmlEngine;
class QQuickItem;
class QQuickWindow;

namespace vk {

class AccessibilityBridge;
class ImageLibrary;
class KeyboardFocus;
class QuickWebEngine;
class Screen;
class TextEditingHost;
class ViewItem;

class QuickRenderer final : public QObject
{
    Q_OBJECT
public:
    // Call first in main, before the QGuiApplication exists: starts WebEngine, picks the graphics
    // backend (software on the offscreen platform) and, for root only, turns Chromium's sandbox off.
    static void prepareApplication();

    // The window is the screen's size in points; `images` provides background patterns.
    QuickRenderer(Screen &screen, const ImageLibrary &images);
    ~QuickRenderer() override;

    [[nodiscard]] QQuickWindow &window() const { return *m_window; }
    [[nodiscard]] QQmlEngine &engine() const { return *m_engine; }
    // The engine to create web views with; it must outlive them.
    [[nodiscard]] QuickWebEngine &webEngine() const { return *m_webEngine; }
    [[nodiscard]] TextEditingHost &textEditing() const { return *m_editing; }
    [[nodiscard]] KeyboardFocus &keyboardFocus() const { return *m_keyboard; }
    [[nodiscard]] AccessibilityBridge &accessibility() const { return *m_accessibility; }
    // The item drawing a view, when the view is in the window.
    [[nodiscard]] ViewItem *itemFor(const View &view) const;
    [[nodiscard]] int itemCount() const { return int(m_items.size()); }

    void show();
    // Brings the items in step with the tree now; every frame does this by itself.
    void sync();
    // The window as drawn now, at its device pixel ratio.
    [[nodiscard]] QImage grab();
    bool screenshot(const QString &path);

    // The member closed the window (on the desktop, the app going to the background).
    std::function<void()> onClosed;
    [[nodiscard]] bool hasDrawnFirstFrame() const { return m_firstFrameDrawn; }

Q_SIGNALS:
    // The window's first frame is on the screen (sent once, on the main thread, just after it).
    void firstFrameDrawn();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    [[nodiscard]] ViewItem *findItem(quint64 id) const;
    ViewItem *createItem(const Ref<View> &view);
    void syncView(View &view, ViewItem &item, bool force);
    void detachStaleChildren(const View &view, ViewItem &item);
    void destroySubtree(ViewItem *item);
    void afterApply(View &view, ViewItem &item);
    void reapply(const View *view);
    void turnSpinners();
    void scheduleFrame();
    // Tab, Shift+Tab, Enter, Space and Escape on the front screen; true when the key was used.
    bool handleKey(const QKeyEvent &key);
    void placeFocusRing();
    void frameSwapped();

    Screen &m_screen;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QQuickItem *m_parking = nullptr; // hidden; owned by the window's content item
    std::unique_ptr<QuickWebEngine> m_webEngine;
    std::unique_ptr<TextEditingHost> m_editing;
    std::unique_ptr<KeyboardFocus> m_keyboard;
    std::unique_ptr<AccessibilityBridge> m_accessibility;
    std::unique_ptr<QQuickItem> m_focusRing;
    bool m_focusRingShown = false; // after a key moved the focus, until the next touch
    ViewPresenter m_presenter;
    std::unordered_map<quint64, std::unique_ptr<ViewItem>> m_items;
    std::vector<ViewItem *> m_orphans;
    ViewItem *m_rootItem = nullptr;
    WeakRef<View> m_lastResponder;
    std::unordered_set<quint64> m_spinners;
    QTimer m_spinnerTimer;
    int m_spinnerPhase = 0;
    int m_responderConnection = 0;
    bool m_syncing = false;
    bool m_frameRequested = false;
    bool m_firstFrameDrawn = false;
};

} // namespace vk
