#include "combat/quiz.h"

void HiddenQuiz() {}
