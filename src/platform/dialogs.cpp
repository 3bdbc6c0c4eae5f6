#include "platform/dialogs.h"

#include <QFileInfo>

namespace vesk {

std::optional<QString> Dialogs::chooseSaveTarget(QWidget *parent, CommonDialog &dialog,
                                                 const std::function<QString(const QString &)> &fileNameFor)
{
    for (;;) {
        const std::optional<QString> chosen = showSave(parent, dialog);
        if (!chosen)
            return std::nullopt;
        const QString target = fileNameFor ? fileNameFor(*chosen) : *chosen;
        // A folder is not replaced by a save: its writer refuses it with a
        // message, so there is nothing to ask.
        const QFileInfo existing(target);
        if (!existing.exists() || existing.isDir() || confirmReplace(parent, target))
            return target;
    }
}

} // namespace vesk
