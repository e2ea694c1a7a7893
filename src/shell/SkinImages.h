#pragma once
// The main window's skin pictures as data: which control gets which picture
// files, at normal density and at high density, and the loader that applies them.
#include <QString>
#include <QStringList>
#include <vector>

class QWidget;

// What happens to a state at high density.
enum SkinHighMode {
    shKeep,     // no high-density handling: the normal-density picture stays
    shResize,   // the named file, resized to the control (kept picture when it is missing)
    shAsStored, // the named file loaded as stored
};

// State order of a picture button: normal, pointer over, pressed, disabled.
enum { kSkinNormal = 0, kSkinOn = 1, kSkinDown = 2, kSkinDisabled = 3 };

struct SkinButtonEntry {
    QString control;
    QString files[4];     // normal-density files; empty = the state has no picture
    QString highFiles[4]; // high-density files for shResize / shAsStored
    SkinHighMode highMode[4] = {shKeep, shKeep, shKeep, shKeep};
};

struct SkinPictureEntry {
    QString control;
    QString file;     // normal-density file
    QString highFile; // high-density file (empty with shKeep)
    SkinHighMode highMode = shKeep;
    bool alwaysResize = false;      // resized to the control at every density
    bool normalDensityOnly = false; // at high density only the high-density file is loaded
};

// File names are relative to the skin folder, with '/' between folders.
const std::vector<SkinButtonEntry>& SkinButtonTable();
const std::vector<SkinPictureEntry>& SkinPictureTable();
// Buttons that take their resized picture's size at high density (auto size on, stretch off).
const QStringList& SkinHighDensityAutoSizeButtons();
// Every picture file the tables name, both densities, without duplicates.
QStringList SkinPictureFiles();

// Applies the tables to the form's controls, found by object name (picture buttons,
// labels as picture controls, actions). High density when UseHighDensityPictures().
// A missing picture is logged and leaves the control's state empty. Sets g_strImagesDir.
void LoadSkinImages(QWidget* form, const QString& imagesDir);
