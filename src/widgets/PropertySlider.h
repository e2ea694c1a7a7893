#pragma once
// The composite property slider: a track picture, a fill picture, a picture
// thumb and a hidden track bar holding the value, kept in step. Each routine
// lets pending paint work run so the pictures follow a drag at once.
class QAbstractSlider;
class QWidget;

// Places thumb (and fill, when given) for the track bar's position.
void SliderSyncFromTrackBar(QWidget* track, QWidget* fill, QWidget* thumb, QAbstractSlider* trackBar);

// Sets the track bar's position from the thumb's centre on the track.
void SliderThumbToTrackBar(QWidget* track, QWidget* thumb, QAbstractSlider* trackBar);

// Moves the thumb by dx with its centre kept on the track; the fill follows.
void SliderMoveThumbBy(QWidget* track, QWidget* fill, QWidget* thumb, int dx);
