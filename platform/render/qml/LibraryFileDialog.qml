// The picture file dialog; the app's LibraryFileDialog is `bridge` and hears which file was chosen.
import QtQuick.Dialogs

FileDialog {
    title: "Velg bilde"
    nameFilters: ["Bilder (*.jpg *.jpeg *.png *.bmp *.gif *.webp)"]
    onAccepted: bridge.chosen(selectedFile)
    onRejected: bridge.cancelled()
}
