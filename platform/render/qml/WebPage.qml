// One web page of a web view; the C++ page drives it and answers basic-authentication challenges.
import QtQuick
import QtWebEngine

WebEngineView {
    // Credentials for one origin ("http://host:port"), answered once per navigation so that wrong ones
    // end in the server's refusal instead of a loop.
    property string authOrigin
    property string authUser
    property string authPassword
    property bool authAnswered: false
    // Each load's progress, in plain values (status as QWebEngineLoadingInfo::LoadStatus).
    signal loadReport(int status, url address, string error)

    onLoadingChanged: function(info) { loadReport(info.status, info.url, info.errorString) }

    onAuthenticationDialogRequested: function(request) {
        request.accepted = true
        const url = request.url.toString()
        if (!authAnswered && authOrigin.length > 0 && (url === authOrigin || url.startsWith(authOrigin + "/"))) {
            authAnswered = true
            request.dialogAccept(authUser, authPassword)
        } else {
            request.dialogReject()
        }
    }
    // Pages never open dialogs, windows or menus of their own on the desktop stand-in.
    onJavaScriptDialogRequested: function(request) { request.accepted = true; request.dialogAccept() }
    onContextMenuRequested: function(request) { request.accepted = true }
    onNewWindowRequested: function(request) { url = request.requestedUrl }
}
