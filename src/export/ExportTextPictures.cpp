/*
 * Redraws the texts a plan marks with bDrawAtFrame at the given frame size, writes each as a
 * picture into the folder, points the plan at it and returns how many were redrawn.
 */
#include "export/ExportTextPictures.h"

#include "core/WholeFileWriter.h"
#include "text/TextImageRules.h"
#include "textctrl/TextRender.h"

namespace ex {

int DrawTextsAtFrame(ExportPlan& plan, QSize frame, const QString& folder, const std::atomic<bool>* cancel) {
    if (frame.isEmpty() || folder.isEmpty())
        return 0;
    int drawn = 0;
    for (PlanItem& item : plan.items)
        for (PlanText& text : item.texts) {
            if (!text.bDrawAtFrame)
                continue;
            // Checked between texts, so a cancelled run leaves each entry either finished or as it
            // was.
            if (cancel && cancel->load())
                return drawn;
            const QImage picture = textctrl::RenderTextForFrame(text.textParam, tx::TextRectOf(text.textRect),
                                                                frame, text.nAngle);
            const QString file = tx::NewTextPictureName(folder, text.textParam.nIndex, true);
            if (picture.isNull() || !WriteScratchPicture(file, picture))
                continue; // the player's picture stands in
            // The entry changes only once the file is written, so a text that failed keeps its
            // mark and its earlier picture.
            text.strPicture = file;
            text.strBigPicture.clear();
            text.bDrawAtFrame = false;
            ++drawn;
        }
    return drawn;
}

} // namespace ex
