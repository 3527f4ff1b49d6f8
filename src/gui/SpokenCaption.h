#pragma once
// The window's caption as assistive technologies hear it.

#include <QElapsedTimer>
#include <QObject>
#include <QString>

class QWidget;

// Qt tells a screen reader of a new accessible name, but not of a new caption, which is a window's
// name: the reader never heard a download's progress. Each new caption of `window` is told as a
// change of its name; a download's captions come many times a second, more than a reader can
// speak, so a new one is told only when the last was told SpeakingTimeMs ago. The caption at rest
// is told at once, so that no reader keeps the progress as the window's name.
class SpokenCaption final : public QObject {
public:
    static constexpr qint64 SpeakingTimeMs = 5000;

    SpokenCaption(QWidget* window, QString restingCaption);

private:
    void captionChanged(const QString& caption);

    QWidget* m_window;
    QString m_restingCaption;
    QElapsedTimer m_sinceTold;
};
