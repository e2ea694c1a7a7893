// A button that stops being under the pointer without the pointer moving (its menu held the
// pointer, it was hidden while pressed, its window was maximised, restored or shown again under a
// resting pointer) gets no leave event and keeps painting its hover box.
#pragma once

class QWidget;

// Once the events already queued are handled, tells the button where the pointer really is: a
// button the pointer is not over drops its hover state and repaints.
void DropStaleHover(QWidget* button);
