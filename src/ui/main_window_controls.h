#pragma once

#include "ui/drop_down.h"

#include <QString>

#include <array>

class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

// The controls the handlers touch, by their names in the window. Every
// control (these and the plain labels) carries its name as objectName;
// control-array members are named like "txtValue(0)". What assistive tools
// read for a control is in the layout tables.
struct MainWindowControls {
    QFrame* PictureShow = nullptr;
    QWidget* Picture2 = nullptr;

    QLineEdit* txtStationID = nullptr;
    QLineEdit* txtFunID = nullptr;
    QLineEdit* txtStartID = nullptr;
    QLineEdit* txtDataLength = nullptr;

    DropDown* Combo1 = nullptr;
    DropDown* Combo2 = nullptr;
    QPushButton* cmdCom = nullptr;

    QLabel* imgNotConnected = nullptr;
    QLabel* ImgYellow = nullptr;
    QLabel* imgConnected = nullptr;
    QLabel* lblErrCounter = nullptr;
    QLabel* lblCounter = nullptr;

    std::array<QLineEdit*, 6> txtValue{};

    std::array<QLineEdit*, 2> txtSetID{};
    QPushButton* cmdReadAdd = nullptr;
    QPushButton* cmdChangeID = nullptr;

    QLineEdit* txtTimerSet = nullptr;
    QPushButton* comDoOnce = nullptr;
    QPushButton* cmdOneM = nullptr;
    QPushButton* cmdStopOnce = nullptr;

    QLineEdit* txtCommand = nullptr;
    QPlainTextEdit* txtState = nullptr;

    std::array<QLineEdit*, 16> txtsetValue{};
    std::array<QPushButton*, 16> cmdREADS{};
    std::array<QPushButton*, 16> cmdSet{};
    QPushButton* cmdReadRef = nullptr;
};

// Builds every control of the main window as children of `window`, at its
// place, with its texts, fonts, colours and tooltips, and sets the window's
// caption and fixed client size. Returns the controls the handlers use.
MainWindowControls buildMainWindow(QWidget* window, const QString& caption);
