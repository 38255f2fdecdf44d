// Records imported from a file with a line of column titles, as a user meets them in the
// window: the question's count, the fields drawer naming the import fields by the titles,
// and the titles going with the records when they are cleared, saved and opened again.

#include "ProgramFixture.h"

#include "controls/LBGradientButton.h"
#include "merge/LBFieldOutlineView.h"
#include "merge/LBFieldsController.h"
#include "platform/ui/SegmentedControl.h"
#include "window/LBDrawerController.h"
#include "window/LBEditController.h"

namespace {

class RecordsImport : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        // The user leaves the question's check box as it is offered.
        platform::Alert::setResponder([this](const platform::Alert& alert, QWidget*) {
            alerts << alert.messageText;
            platform::Alert::Response response;
            response.suppressed = alert.showsSuppressionButton && alert.suppressionButtonChecked;
            informative << alert.informativeTextWhenChecked(response.suppressed);
            return response;
        });
    }

    // The design drawer open at its fields, on the miscellaneous list.
    LBFieldsController* miscellaneousFields()
    {
        auto* drawer =
            dynamic_cast<LBDrawerController*>(window->designController()->drawerController());
        if (!drawer)
            return nullptr;
        drawer->tabButton(6)->click();
        runPostedEvents();
        auto* fields = dynamic_cast<LBFieldsController*>(drawer->browser(DesignDrawer::FieldsMode));
        if (!fields)
            return nullptr;
        fields->segmentedControl()->setSelectedSegment(2);
        fields->fieldsButtonAction();
        return fields;
    }

    // The names the drawer's rows show for the first four import fields.
    static QStringList importRows(LBFieldsController& fields)
    {
        QStringList names;
        QAbstractItemModel* model = fields.fieldModel();
        for (int group = 0; group < model->rowCount(); ++group) {
            const QModelIndex parent = model->index(group, 0);
            for (int row = 0; row < model->rowCount(parent); ++row) {
                const QModelIndex index = model->index(row, 0, parent);
                const QString property =
                    fields.nodeForIndex(index).value(QStringLiteral("propertyName")).toString();
                if (property.startsWith(QLatin1String("kLBImport")) && names.size() < 4)
                    names << model->data(index).toString();
            }
        }
        return names;
    }

    // File > Import Comma-Separated Records…, the panel answered with the file.
    void importRecords(const QString& path)
    {
        ASSERT_TRUE(choose("importText:", 1));
        QFileDialog* panel = openPanel();
        ASSERT_NE(panel, nullptr);
        answerPanel(panel, path);
        ASSERT_TRUE(waitFor([this] { return !informative.isEmpty(); }))
            << "the import told nothing of what it read";
    }

    QStringList informative;
};

} // namespace

TEST_F(RecordsImport, TheFieldsDrawerNamesTheImportFieldsByTheFilesColumnTitles)
{
    openDocument();
    enterDesign();
    LBFieldsController* fields = miscellaneousFields();
    ASSERT_NE(fields, nullptr);
    const QStringList plain{"Import 1", "Import 2", "Import 3", "Import 4"};
    EXPECT_EQ(importRows(*fields), plain);

    QByteArray text = "Name,Street,City\n";
    for (int i = 1; i <= 30; ++i)
        text += "Person " + QByteArray::number(i) + "," + QByteArray::number(i)
                + " Main Street,Springfield\n";
    importRecords(textFile("people.csv", text));
    // The title line is no record: 30 of them, each of three fields.
    ASSERT_EQ(informative.size(), 1);
    EXPECT_TRUE(informative.first().startsWith(
        QStringLiteral("The selected file appears to have 30 record(s) and 3 field(s)")))
        << informative.first().toStdString();
    qint64 columns = 0;
    EXPECT_EQ(document->importTextArrayAndColumnCount(&columns).size(), 30 * 3);
    // The drawer shows the titles at once; a field keeps its column.
    EXPECT_EQ(importRows(*fields), (QStringList{"Name", "Street", "City", "Import 4"}));
    const QModelIndex name = steps::rowNamed(fields->fieldTable(), QStringLiteral("Name"));
    ASSERT_TRUE(name.isValid());
    EXPECT_EQ(fields->nodeForIndex(name).value(QStringLiteral("propertyName")),
              QStringLiteral("kLBImport1Field"));

    // Saved and opened again, the titles come with the records.
    const QString saved = folder.filePath(QStringLiteral("Titled.quarnlb"));
    {
        platform::Error error;
        ASSERT_TRUE(document->saveToFile(saved, LBDocument::LabelDocumentType,
                                         platform::Document::SaveToOperation, &error))
            << error.description.toStdString();
    }
    platform::Error error;
    const std::unique_ptr<LBDocument> reopened =
        LBDocument::initWithContentsOfFile(saved, LBDocument::LabelDocumentType, &error);
    ASSERT_NE(reopened, nullptr) << error.description.toStdString();
    EXPECT_EQ(reopened->importColumnTitles(), (QStringList{"Name", "Street", "City"}));

    // Cleared, the fields go back to their own names.
    ASSERT_TRUE(choose("clearImportText:"));
    EXPECT_EQ(importRows(*fields), plain);
    EXPECT_TRUE(document->importColumnTitles().isEmpty());
}
