#pragma once
#include <QWidget>

class QLabel;
class QPushButton;

// What an empty window shows in place of its table, so that a newcomer knows where to start:
// open texts, open a folder, or open the sample texts the program ships, then pick a tool. Its
// buttons only say they were pressed; the window opens what they ask for.
class FirstSteps : public QWidget {
    Q_OBJECT
public:
    explicit FirstSteps(QWidget* parent = nullptr);

    QPushButton* files_button() const { return files_; }    // "Open Files"
    QPushButton* folder_button() const { return folder_; }  // "Open Folder"
    QPushButton* sample_button() const { return sample_; }  // "Open Sample Texts"
    // The lines that tell what to do, in order.
    QString text() const;

private:
    QLabel* heading_;
    QLabel* steps_;
    QLabel* tools_;
    QPushButton* files_;
    QPushButton* folder_;
    QPushButton* sample_;
};
