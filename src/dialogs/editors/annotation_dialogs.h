#pragma once

// Makes the viewer open the annotation dialogs: "Properties" (15615) the annotation property
// dialog for the one selected annotation or shutter, 15691 the specified-image-height dialog
// (its answer the confirmed height, 0 on Cancel), and the spine tools the first-vertebra dialog
// (the index on OK, none on Cancel). Called once at start-up; user-interface thread only.
void RegisterAnnotationDialogs();
