#pragma once

class QMessageBox;
class QPushButton;

namespace qv {

// Readies a question whose answer can destroy data (deleting a project or an image, discarding
// changes), once its buttons are in: Return and Enter give `safeAnswer`, which also holds the
// keyboard focus when the question shows, and the buttons of the destructive role answer only to
// their own click (or Space), never to Return, even once the focus has moved onto them.
void guardDestructiveAnswers(QMessageBox& question, QPushButton* safeAnswer);

} // namespace qv
