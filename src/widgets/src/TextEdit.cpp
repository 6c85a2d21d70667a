/*
 * Adds value reporting and focus behaviour to a QTextEdit. The private object is both the receiver
 * of textChanged and an event filter on the widget itself, so typing and setValue end in the same
 * report. The height comes from the font and not from the text.
 */
#include "widgets/src/TextEdit.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QFontMetrics>
#include <QTextCursor>

namespace Qvx {

class TextEdit::Impl : public QObject
{
public:
    explicit Impl(TextEdit* owner)
        : owner(owner)
    {
    }

    void onTextChanged()
    {
        owner->updateGeometry();
        emit owner->valueChanged(owner->toPlainText());
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == owner) {
            if (event->type() == QEvent::FocusOut) {
                // textCursor returns a copy, so the move takes effect with setTextCursor, which
                // also drops the selection and scrolls to the start.
                QTextCursor cursor = owner->textCursor();
                cursor.movePosition(QTextCursor::Start);
                owner->setTextCursor(cursor);
            } else if (event->type() == QEvent::ShortcutOverride) {
                // Claimed, so the key reaches the text as a key press instead of firing a shortcut.
                event->accept();
            }
        }
        // The event goes on to the editor, which still has to do its own handling.
        return false;
    }

    TextEdit* owner;
};

TextEdit::TextEdit(QWidget* parent)
    : QTextEdit(parent)
    , impl_(std::make_unique<Impl>(this))
{
    setAcceptRichText(false);
    // Four spaces wide in the font the widget has at construction.
    setTabStopDistance(4 * QFontMetricsF(font()).horizontalAdvance(QLatin1Char(' ')));
    installEventFilter(impl_.get());
    connect(this, &QTextEdit::textChanged, impl_.get(), &Impl::onTextChanged);
}

TextEdit::~TextEdit()
{
    removeEventFilter(impl_.get());
}

QString TextEdit::value() const
{
    return toPlainText();
}

void TextEdit::setValue(const QString& text)
{
    setPlainText(text);
}

QSize TextEdit::sizeHint() const
{
    // Three line breaks span four lines.
    const int height = fontMetrics().boundingRect(QRect(), 0, QStringLiteral("\n\n\n")).height() + 2;
    return QSize(QAbstractScrollArea::sizeHint().width(), height);
}

QSize TextEdit::minimumSizeHint() const
{
    // The same height as the hint, so a layout does not squeeze the field below four lines.
    return QSize(QAbstractScrollArea::minimumSizeHint().width(), sizeHint().height());
}

} // namespace Qvx
