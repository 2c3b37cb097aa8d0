/*
 * Lays out the start page: a heading, the steps, a row of three buttons and a hint about the
 * tools. No button is connected here; the owner reaches them through the accessors.
 */
#include "app/first_steps.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

FirstSteps::FirstSteps(QWidget* parent)
    : QWidget(parent),
      heading_(new QLabel("Start with your texts")),
      steps_(new QLabel(QString::fromUtf8(
          "Open plain-text files (.txt, .tsv) or ZIP archives of them, or a whole folder. To try the tools first, "
          "open the sample texts: four inaugural addresses, 1789 to 1941, in the public domain."))),
      tools_(new QLabel(QString::fromUtf8(
          "Then choose a tool under Tools on the left \u2014 N-Gram to count words, Keyword to compare with a "
          "reference corpus, Concordance to see a word in its lines, Collocation to find its company \u2014 and "
          "press Run."))),
      files_(new QPushButton("Open Files")),
      folder_(new QPushButton("Open Folder")),
      sample_(new QPushButton("Open Sample Texts")) {
    setObjectName("first_steps");
    // A QWidget subclass draws a style sheet's background only with this attribute; the object
    // names set here let a style sheet address the parts.
    setAttribute(Qt::WA_StyledBackground);
    heading_->setObjectName("section");
    for (QLabel* label : {steps_, tools_}) {
        label->setWordWrap(true);
        label->setMaximumWidth(620);
    }
    sample_->setObjectName("primary");
    // The widgets were created without a parent. They get this one as their parent, and owner,
    // once their layouts are joined to the column, so one left out of it would not be deleted.
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(files_);
    buttons->addWidget(folder_);
    buttons->addWidget(sample_);
    buttons->addStretch();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(28, 24, 28, 24);
    column->setSpacing(12);
    column->addWidget(heading_);
    column->addWidget(steps_);
    column->addLayout(buttons);
    column->addWidget(tools_);
    column->addStretch();
}

// Read from the labels themselves, so it matches what is displayed.
QString FirstSteps::text() const { return heading_->text() + "\n" + steps_->text() + "\n" + tools_->text(); }
