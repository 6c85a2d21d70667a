/*
 * Displays the descriptive attributes of a procedural graph as a grid of captions and values. Each
 * update first blanks the values, then finds the graph behind the object, takes a read lock on it
 * and copies its texts into the widgets. Any step that cannot go on therefore leaves an empty
 * form, not the attributes of an earlier graph.
 */
#include "views/src/TavrelAttributesView.h"

#include "data/src/DataException.h"
#include "dataviews/src/DataViewsConstants.h"
#include "k7widgets/src/ElidedLabel.h"
#include "k7widgets/src/Style.h"
#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourceTavrel.h"
#include "tavrelair/src/GraphDesc.h"
#include "views/src/ProceduralGraph.h"
#include "views/src/ViewsLogChannels.h"

#include <QGridLayout>
#include <QLabel>
#include <QTextEdit>
#include <charconv>

namespace Qvx {

namespace {

// Read-only from the start.
class DescriptionTextEdit : public QTextEdit
{
public:
    explicit DescriptionTextEdit(QWidget* parent)
        : QTextEdit(parent)
    {
        setReadOnly(true);
    }
};

// The length is passed explicitly, so the conversion does not depend on a terminating zero.
QString utf8(const TavrelAir::string& text)
{
    return QString::fromUtf8(text.data(), int(text.size()));
}

} // namespace

struct TavrelAttributesView::Impl_
{
    QGridLayout* attribForm = nullptr;
    DescriptionTextEdit* descValue = nullptr;
    ElidedLabel* categoryValue = nullptr;
    ElidedLabel* authorValue = nullptr;
    QLabel* urlValue = nullptr;
    ElidedLabel* tagsValue = nullptr;
    ElidedLabel* sizeValue = nullptr;
    // These three captions are kept because they get an alignment or a tooltip after creation; the
    // others are only placed in the grid.
    QLabel* descLabel = nullptr;
    QLabel* tagsLabel = nullptr;
    QLabel* sizeLabel = nullptr;

    void setupUi(TavrelAttributesView* view)
    {
        view->setObjectName(QStringLiteral("tavrelAttributesView"));
        view->resize(416, 246);
        view->setWindowTitle(TavrelAttributesView::tr("Tavrel attributes view"));
        attribForm = new QGridLayout(view);
        attribForm->setObjectName(QStringLiteral("attribForm"));
        attribForm->setSpacing(Style::layoutSpacing());
        attribForm->setContentsMargins(0, 0, 0, 0);
        const auto label = [&](int row, const char* name, const QString& text) {
            auto* made = new QLabel(text, view);
            made->setObjectName(QLatin1String(name));
            attribForm->addWidget(made, row, 0);
            return made;
        };
        // The generic parameter returns the widget under its own type, so one helper serves the
        // text edit, the elided labels and the plain label without casts. The row must match that
        // of its caption.
        const auto value = [&](int row, auto* made, const char* name) {
            made->setObjectName(QLatin1String(name));
            attribForm->addWidget(made, row, 1);
            return made;
        };
        descLabel = label(0, "descLabel", TavrelAttributesView::tr("Description"));
        // The description can be several lines high, so its caption stays at the top instead of
        // being centred beside it.
        descLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        descValue = value(0, new DescriptionTextEdit(view), "descValue");
        label(1, "categoryLabel", TavrelAttributesView::tr("Category"));
        categoryValue = value(1, new ElidedLabel(view), "categoryValue");
        label(2, "authorLabel", TavrelAttributesView::tr("Author"));
        authorValue = value(2, new ElidedLabel(view), "authorValue");
        label(3, "urlLabel", TavrelAttributesView::tr("Author URL"));
        urlValue = value(3, new QLabel(view), "urlValue");
        tagsLabel = label(4, "tagsLabel", TavrelAttributesView::tr("Tags"));
        tagsValue = value(4, new ElidedLabel(view), "tagsValue");
        sizeLabel = label(5, "sizeLabel", TavrelAttributesView::tr("Size"));
        sizeValue = value(5, new ElidedLabel(view), "sizeValue");
        // These texts are looked up in the translation context of AbstractDataView, unlike the
        // captions above. Changing the class in front of tr() would lose their translations.
        descLabel->setToolTip(AbstractDataView::tr("Provides a description of this resource"));
        tagsLabel->setToolTip(AbstractDataView::tr("User tags (separated by commas)"));
        sizeLabel->setToolTip(AbstractDataView::tr("The size of the generated texture, in centimetres"));
    }

    // Tooltips are cleared along with the texts, or hovering over an empty field would still show
    // the earlier graph's value.
    void clear()
    {
        descValue->clear();
        descValue->setToolTip(QString());
        for (ElidedLabel* shown : { categoryValue, authorValue, tagsValue, sizeValue }) {
            shown->setText(QString());
            shown->setToolTip(QString());
        }
        urlValue->setText(QString());
        urlValue->setToolTip(QString());
    }

    // Copies everything into Qt strings, so the widgets keep no reference to the graph description
    // after the call. The caller must hold the graph's lock for its duration.
    void show(const TavrelAir::GraphDesc& graph)
    {
        // Set as plain text, so markup in a description appears as written and is not rendered.
        descValue->setPlainText(utf8(graph.description));
        descValue->setToolTip(utf8(graph.description));
        const auto set = [](ElidedLabel* shown, const QString& text) {
            // The label may shorten a long text to fit; the tooltip carries it in full.
            shown->setText(text);
            shown->setToolTip(text);
        };
        set(categoryValue, utf8(graph.category));
        set(authorValue, utf8(graph.author));
        urlValue->setText(utf8(graph.authorUrl));
        urlValue->setToolTip(utf8(graph.authorUrl));
        Style::makeLinkLabel(urlValue);
        set(tagsValue, utf8(graph.keywords));
        set(sizeValue, sizeText(graph.physicalSize));
    }
};

TavrelAttributesView::TavrelAttributesView(QWidget* parent)
    : AbstractDataView(parent)
    , impl_(std::make_unique<Impl_>())
{
    impl_->setupUi(this);
}

TavrelAttributesView::~TavrelAttributesView() = default;

QString TavrelAttributesView::sizeText(const float size[3])
{
    // One zero among the three is enough to make the product zero and leave the field blank: 10,
    // 10, 0 gives an empty string, while 0.1, 20, 5 gives "0.1x20x5".
    if (size[0] * size[1] * size[2] == 0.f)
        return QString();
    // The shortest text that reads back as the same float: 0.1 stays 0.1.
    const auto shortest = [](float value) {
        // A float needs at most nine significant digits, so with sign, point and exponent the text
        // stays well within 32 characters. to_chars writes no terminator, hence the length taken
        // from the end pointer; it also ignores the locale, so the decimal sign is a point
        // everywhere.
        char text[32];
        const std::to_chars_result written = std::to_chars(text, text + sizeof text, value, std::chars_format::general);
        return QString::fromLatin1(text, int(written.ptr - text));
    };
    return QStringLiteral("%1x%2x%3").arg(shortest(size[0]), shortest(size[1]), shortest(size[2]));
}

void TavrelAttributesView::updateFromData(const Object& object)
{
    Impl_& d = *impl_;
    // Comes before every early return below, so an invalid object, one without a graph or a failed
    // lock all end with blank fields.
    d.clear();
    if (!object.isValid())
        return;
    try {
        ResourceTavrel* graph = proceduralGraph(object);
        if (!graph)
            return;
        // Held until the try block ends, so the description is read and copied entirely under the
        // lock.
        const ResourceLockGuard guard(ResourceLockGuard::Read, graph);
        if (guard.isLocked())
            d.show(graph->graphDesc());
    } catch (const DataException& error) {
        logCaught(kTavrelAttributesViewLog, __FILE__, __LINE__, error);
        // The exception may arrive with some fields already filled, so they are blanked again to
        // avoid a half-filled form. Exceptions of other types are not caught here.
        d.clear();
    }
}

void TavrelAttributesView::clearData()
{
    // Nothing shown: no attributes of an earlier graph either.
    impl_->clear();
}

int TavrelAttributesView::watchMode() const
{
    return 0;
}

} // namespace Qvx
