#pragma once
// The product's page controls join the control factory once the framework stands: the application
// hands its rows to the factory at start-up, so the framework itself knows no product class.
class DuiFactory;

// Adds the seven product rows at their places in the tag table ("progressMorvel", "gridctrlmorvel"
// and "treectrlmorvel" before the framework's "circle", the other four after it). Rows already listed
// are not added again, so a second call changes nothing.
void RegisterPageControlFactories(DuiFactory& factory);
