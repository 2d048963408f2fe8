#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>

class QMenu;

namespace platform {

// The embedded browser, for pages whose addresses carry a secret: an off-the-record
// profile (no history, cache or cookies on disk), no console lines, no error page of its
// own (loadFailed lets the owner show its text instead), no link hover; the page's address
// shown above it without its query; a server certificate the system does not know taken
// only when its chain verifies against the CA file given, any other certificate error
// refused. Qt WebEngine stays behind this class.
class WebView : public QWidget
{
    Q_OBJECT
public:
    explicit WebView(QWidget *parent = nullptr);
    ~WebView() override;

    // Why the browser cannot start on this machine (run as root without its sandbox
    // turned off), or empty when it can.
    static QString unavailableReason();

    void load(const QUrl &url);
    void reload();
    // A page of the program's own, with no base address.
    void setHtml(const QString &html);
    // The address asked for last by load().
    QUrl requestedUrl() const;
    // The address of the page shown, as the line above the page shows it (without its
    // query, fragment or user part); empty for a page of the program's own.
    QString shownAddress() const;
    static QString shownAddress(const QUrl &url);
    void setCaFile(const QString &caFile);
    // The menu of a right click; null: none.
    void setContextMenu(QMenu *menu);
    // The text of the page shown, handed to `done` once the page has given it.
    void pageText(const std::function<void(const QString &)> &done);
    // The page's own history ("<<" and ">>").
    void back();
    void forward();
    // The text (or typed value) of the element that has the focus in the page.
    void activeElementText(const std::function<void(const QString &)> &done);
    // Clicks the first link whose text, upper-cased and trimmed, is `text`; `done` says
    // whether there was one.
    void clickFirstLink(const QString &text, const std::function<void(bool)> &done);
    // Gives the focus to the page's element of that id, when there is one.
    void focusElement(const QString &id);

    // A link or script of the page that asks for a new window: the address goes here
    // instead (unset: the page opens it in this view).
    std::function<void(const QUrl &)> onNewWindow;

Q_SIGNALS:
    // A page asked for by load() that could not be shown (not one left for the next).
    void loadFailed(const QUrl &url);
    void loadSucceeded(const QUrl &url);
    // The page's renderer ended abnormally (crashed, or found no graphics).
    void rendererStopped();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace platform
