/*
 * Joins the program directory, book name and topic into one location for HtmlHelp.
 */
#include "workbench/HelpTopic.h"

#include "ui/help/HtmlHelp.h"
#include "workbench/ProgramDirectory.h"

void ShowHelpTopic(const std::string& topic)
{
    const std::string location = GetProgramDirectory() + "Help.CHM::./" + topic;
    HtmlHelp(nullptr, location.c_str(), HH_DISPLAY_TOPIC, 0);
}
